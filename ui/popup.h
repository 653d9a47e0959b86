#pragma once

#include <QString>
#include <QWidget>

class DictBrowser;

// A small frameless window at the mouse pointer, on the screen that holds
// it, with the best hit's page and the other dictionaries' icons. Escape or
// a click elsewhere closes it; Return asks for that page in the main window.
class WordPopup : public QWidget {
    Q_OBJECT

public:
    static constexpr int popupWidth = 440;
    static constexpr int popupHeight = 320;

    explicit WordPopup(bool dark, const QString &accent, QWidget *parent = nullptr);

    // Looks text up and shows the best hit's page; false (showing that
    // nothing was found) when there is none.
    bool lookUp(const QString &text);
    // Shows the page of a word link; false when it names no entry.
    bool showEntry(const QString &link);
    QString link() const { return shownLink; }
    DictBrowser *browser() const { return view; }
    // Places the popup at the pointer, kept inside the pointer's screen.
    void placeAtPointer();

signals:
    void openInWindow(const QString &link);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    DictBrowser *view;
    QString shownLink;
    bool painted = false;
};
