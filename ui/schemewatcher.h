#pragma once

#include <QObject>
#include <QPalette>

// Stand-in for the colour-scheme hints of Qt 6.5 and later: judges the
// system scheme from the system palette and reports its changes, seen as
// palette changes we did not make and as theme changes of the desktop.
class SchemeWatcher : public QObject {
    Q_OBJECT

public:
    explicit SchemeWatcher(QObject *parent = nullptr);

    bool systemDark() const { return dark; }
    // Sets a palette of our own as the application palette.
    void installPalette(const QPalette &palette);

signals:
    void colorSchemeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPalette systemPalette();
    void judge(const QPalette &palette);

    bool dark = false;
    bool ownPalette = false;
    int ownChanges = 0;
};
