/*
 * Shows one of the store's two lists, the history or the favourites, in a dialog that filters,
 * opens, removes and exports rows. The choice is fixed at construction and decides the texts, the
 * export's file name and what the remove button does. Each edit of the filter and each removal
 * ends in reload(), which fills both the widget and the copy of the rows that an export writes.
 * The dialog opens no page itself: it emits the row's link and closes.
 */
#include "ui/historyview.h"

#include "page/userlist.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

UserListView::UserListView(UserStore *store, UserStore::List list, QWidget *parent)
    : QDialog(parent)
    , store(store)
    , which(list)
    , filter(new QLineEdit)
    , rowsView(new QListWidget)
{
    const bool history = list == UserStore::List::History;
    setWindowTitle(history ? tr("History") : tr("Favourites"));
    setObjectName(history ? QStringLiteral("historyView") : QStringLiteral("favouritesView"));
    filter->setPlaceholderText(history ? tr("Search the history") : tr("Search the favourites"));
    filter->setClearButtonEnabled(true);
    filter->setAccessibleName(filter->placeholderText());
    rowsView->setAccessibleName(windowTitle());
    rowsView->setUniformItemSizes(true);

    // Buttons of the action role leave the dialog open; only Close reaches reject() through the
    // box's rejected signal.
    auto *buttons = new QDialogButtonBox;
    QPushButton *exportButton = buttons->addButton(tr("&Export as CSV\u2026"), QDialogButtonBox::ActionRole);
    removeButton = buttons->addButton(history ? tr("C&lear History") : tr("&Remove"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(rowsView);
    layout->addWidget(buttons);
    resize(460, 520);

    connect(filter, &QLineEdit::textChanged, this, &UserListView::reload);
    connect(rowsView, &QListWidget::itemActivated, this, &UserListView::activated);
    connect(exportButton, &QPushButton::clicked, this, &UserListView::exportAsked);
    connect(removeButton, &QPushButton::clicked, this, &UserListView::removeAsked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first fill comes last because reload() also sets the state of removeButton.
    reload();
}

void UserListView::reload()
{
    // The rows are kept beside the widget, so an export writes the same rows in the same order,
    // narrowed by the same filter.
    shown = store->rows(which, filter->text());
    rowsView->clear();
    for (const UserStore::Row &row : std::as_const(shown)) {
        auto *item = new QListWidgetItem(QIcon(QStringLiteral(":/assets/dict%1_36.png").arg(row.dictionaryId)),
                                         row.word + QStringLiteral("   \u2014 ")
                                             + row.when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        item->setData(Qt::UserRole, row.link);
        rowsView->addItem(item);
    }
    if (rowsView->count() > 0)
        rowsView->setCurrentRow(0);
    // With no row there is nothing to clear or remove. A filter that matches nothing disables the
    // button too.
    removeButton->setEnabled(rowsView->count() > 0);
}

void UserListView::activated(QListWidgetItem *item)
{
    if (!item)
        return;
    emit openRequested(item->data(Qt::UserRole).toString());
    accept();
}

bool UserListView::exportTo(const QString &path, QString *error)
{
    // Written whole or not at all: an export never leaves half a file.
    QSaveFile file(path);
    const QByteArray bytes = UserList::csv(shown);
    // A short or failed write skips commit(), and the file already at path then stays as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

void UserListView::exportAsked()
{
    const QString name = which == UserStore::List::History ? QStringLiteral("lexmere-history.csv")
                                                           : QStringLiteral("lexmere-favourites.csv");
    const QString path = QFileDialog::getSaveFileName(this, tr("Export as CSV"), name, tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exportTo(path, &error))
        QMessageBox::warning(this, windowTitle(), tr("Cannot write %1: %2").arg(path, error));
}

void UserListView::removeAsked()
{
    bool ok = true;
    // The history is cleared as a whole, whatever the filter shows; for the favourites only the
    // current row goes, named to the store by its link alone.
    if (which == UserStore::List::History) {
        ok = store->clearHistory();
    } else if (QListWidgetItem *item = rowsView->currentItem()) {
        UserStore::Row row;
        row.link = item->data(Qt::UserRole).toString();
        ok = store->setFavourite(row, false);
    }
    if (!ok)
        QMessageBox::warning(this, windowTitle(), store->notice());
    // Read back from the store even after a failure, so the list shows what is really stored.
    reload();
    emit changed();
}
