#pragma once

#include "store/userstore.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The history or the favourites: newest first, searchable, each row opening
// its page; the history can be cleared, a favourite removed, and either list
// exported as a flash-card CSV file.
class UserListView : public QDialog {
    Q_OBJECT

public:
    UserListView(UserStore *store, UserStore::List list, QWidget *parent = nullptr);

    UserStore::List list() const { return which; }
    QLineEdit *filterField() const { return filter; }
    QListWidget *rowList() const { return rowsView; }
    // Fills the list anew from the store.
    void reload();
    // Writes the rows shown (all when no filter) to path; false with the reason.
    bool exportTo(const QString &path, QString *error = nullptr);

signals:
    void openRequested(const QString &link);
    void changed();

private:
    void activated(QListWidgetItem *item);
    void exportAsked();
    void removeAsked();

    UserStore *store;
    UserStore::List which;
    QLineEdit *filter;
    QListWidget *rowsView;
    QPushButton *removeButton;
    QList<UserStore::Row> shown;
};
