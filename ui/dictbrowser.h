#pragma once

#include <QString>
#include <QTextBrowser>
#include <QUrl>

// The read-only view every page is shown in. It never follows a link itself:
// activated links reach the main window through anchorClicked().
class DictBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit DictBrowser(QWidget *parent = nullptr);

    void showHtml(const QString &html);
    void showResource(const QUrl &url);
    void setDarkTheme(bool dark);
    void setAccent(const QString &name);
    // Scales every font size of the style sheets (percent, 100 as written).
    void setZoom(int percent);
    int zoom() const { return zoomPercent; }
    // The selected text with paragraph separators turned into line feeds.
    QString selectionText() const;

public slots:
    void searchSelected();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyStyleSheet();

    QString currentHtml;
    bool darkTheme = false;
    QString accentName;
    int zoomPercent = 100;
    qreal baseFontSize = 0;
};
