#pragma once

#include <QList>
#include <QString>

// The six accent colours: the View menu's entries, the colour of numerals,
// sense numbers and head words in pages, and the result list's selection.
namespace Accent {

struct Entry {
    QString name;
    QString light; // used with the light theme
    QString dark;  // used with the dark theme
};

const QList<Entry> &all();
// The entry of that exact name, else the first one.
const Entry &find(const QString &name);
QString defaultName();
// The CSS rules that colour the accented classes of a word page.
QString cssRules(const QString &name, bool dark);

} // namespace Accent
