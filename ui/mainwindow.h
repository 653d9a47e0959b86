#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

struct MainWindowForm;
struct SearchHit;
class QActionGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QSettings;
class QStackedWidget;
class QUrl;
class WordTools;

// Our web domain, the organisation the settings are stored under.
inline constexpr char settingsOrganisation[] = "lexmere.org";
inline constexpr char settingsApplication[] = "Lexmere";

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Puts a non-empty text into the search field, which runs the search.
    void setSearchText(const QString &text);
    void showStartPage();

    // Entry points from the desktop (command line, D-Bus). lookUp shows the
    // hits of text even when the field holds it already; openEntry opens a
    // word link as activating a hit does and is false when it names no page.
    void lookUp(const QString &text);
    bool openEntry(const QString &link);

    void setTheme(const QString &theme);
    void setAccent(const QString &name);

    bool isDarkMode() const { return darkMode; }
    QString accent() const { return accentName; }

    // History, favourites, the speaker and the zoom.
    WordTools *wordTools() const { return tools; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void currentIndexChanged(int index);
    void searchTextChanged(const QString &text);
    void resultActivated(QListWidgetItem *item);
    void linkClicked(const QUrl &url);
    void backClicked();
    void searchClicked();
    void systemColorSchemeChanged();
    void editCut();
    void editCopy();
    void editPaste();
    void focusSearch();
    void updateEditActions();
    void switchToDictionary(int n);

private:
    void fillResultList(const QList<SearchHit> &hits);
    void addSuggestions(const QStringList &words);
    void findInMeanings();
    QIcon hitIcon(qint32 dictionaryId);
    void restoreSavedGeometry(const QByteArray &saved);
    void openLink(const QString &link, bool record);
    void buildEditMenu();
    QMenu *ensureViewMenu();
    void buildThemeMenu();
    void buildAccentMenu();
    void createShortcuts();
    void applyDarkMode(bool dark);
    void applyPalette(bool dark);
    void updateToolBarStyle();
    void updateResultHighlight();

    MainWindowForm *form = nullptr;
    QLineEdit *searchEdit = nullptr;
    QComboBox *modeCombo = nullptr;
    QStackedWidget *pageStack = nullptr;
    QListWidget *resultList = nullptr;
    QSettings *settings = nullptr;
    QStringList history;
    QStringList dictionaryLinks;
    bool pendingSearch = false;
    QMenu *viewMenu = nullptr;
    QActionGroup *themeGroup = nullptr;
    QActionGroup *accentGroup = nullptr;
    QAction *cutAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *findInMeaningsAction = nullptr;
    bool darkMode = false;
    QString accentName;
    QIcon hitIcons[5]; // of dictionaries 1 to 5, loaded on first use
    WordTools *tools = nullptr;
};
