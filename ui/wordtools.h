#pragma once

#include "page/wordpage.h"
#include "store/userstore.h"

#include <QObject>
#include <QPointer>
#include <QString>

class DictBrowser;
class QAction;
class QListWidget;
class QMainWindow;
class QMenu;
class QMenuBar;
class QSettings;
class QStatusBar;
class QToolButton;
class SearchResultDelegate;
class SpeechPlayer;
class UserListView;

// What the window offers around a word page: the history and the favourites
// kept in user.db, the star and the speaker on the page, and the zoom of the
// page and the hit list. The window tells it which page is shown.
class WordTools : public QObject {
    Q_OBJECT

public:
    static constexpr int minZoom = 50;
    static constexpr int maxZoom = 300;

    struct Parts {
        QMainWindow *window;
        DictBrowser *browser;
        QListWidget *list;
        SearchResultDelegate *delegate;
        QMenuBar *menuBar;
        QMenu *viewMenu;
        QStatusBar *statusBar;
    };
    // userDbPath empty: UserStore::defaultPath().
    explicit WordTools(const Parts &parts, const QString &userDbPath = QString());
    ~WordTools() override;

    // A word page is on screen; recorded in the history when record is true
    // and the setting "history" is not false.
    void pageShown(const QString &link, const WordPage::Entry &entry, bool record);
    // Anything else is on screen (hits, start page, licence).
    void pageLeft();

    UserStore &store() { return user; }
    SpeechPlayer *speech() const { return player; }
    QToolButton *starButton() const { return star; }
    QToolButton *speakerButton() const { return speaker; }
    QAction *favouriteAction() const { return favouriteToggle; }
    QAction *speakAction() const { return speakWord; }
    QAction *speakBritishAction() const { return speakBritish; }
    int zoom() const { return zoomPercent; }
    void setZoom(int percent);
    void zoomIn();
    void zoomOut();

    // The history (Ctrl+H) or the favourites (Ctrl+Shift+D), shown and returned.
    UserListView *showList(UserStore::List list);
    void toggleFavourite();
    void speak();
    bool hasBritishReading() const;

signals:
    void openRequested(const QString &link);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus(QMenuBar *menuBar, QMenu *viewMenu);
    void placeButtons();
    void updateStar();
    void updateSpeaker();
    void tell(const QString &message);

    Parts parts;
    UserStore user;
    QSettings *settings;
    SpeechPlayer *player;
    QToolButton *star;
    QToolButton *speaker;
    QAction *favouriteToggle = nullptr;
    QAction *speakWord = nullptr;
    QAction *speakBritish = nullptr;
    QPointer<UserListView> openList;
    QString shownLink;
    WordPage::Entry shownEntry;
    bool onPage = false;
    int zoomPercent = 100;
    qreal listPointSize = 0;
    QString lastNotice;
};
