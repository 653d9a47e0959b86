/*
 * Works out which letters sit on adjacent keys and respells text between the Latin and Cyrillic
 * alphabets. Two constant tables, each built on first use and only read afterwards, carry the
 * knowledge: layouts() turns the row strings into key positions and key-to-key maps for
 * neighbours() and latinReadings(), while units() lists the Latin spellings that
 * cyrillicReadings() cuts a text into. Matching is on lower-case letters; neighbours() lowers its
 * arguments itself, whereas the reading functions give nothing for upper-case text.
 */
#include "search/keyboard.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The three letter rows of a PC keyboard as QWERTY labels them, and what the two
// Bulgarian layouts put on the same keys (a space where they put no letter).
// The phonetic layout also puts ч on the key left of 1 and ю on the backslash.
const char16_t *const qwertyRows[3] = {u"qwertyuiop[]", u"asdfghjkl;'", u"zxcvbnm,./"};
// The column is the key: ц and c both stand at index 2 of the bottom row, so ц reads as c.
// Shifting one character shifts every letter after it.
const char16_t *const phoneticRows[3] = {u"явертъуиопшщ", u"асдфгхйкл  ", u"зьцжбнм   "};
const char16_t *const bdsRows[3] = {u" уеишщксдзц ", u"ьяаожгтнвмч", u"юйъэфхпрлб"};
// How far each row is set to the right of the one above, in keys.
const double rowOffsets[3] = {0.0, 0.25, 0.75};

// A key's place: x is measured in key widths and includes the row's offset, so distances can be
// compared across rows.
struct Key {
    int row = -1;
    double x = 0;
};

struct Layouts {
    QHash<char16_t, Key> qwerty, phonetic, bds;
    QHash<char16_t, char16_t> phoneticToLatin, bdsToLatin;
};

const Layouts &layouts()
{
    static const Layouts tables = [] {
        Layouts t;
        for (int r = 0; r < 3; ++r) {
            const std::u16string_view latin(qwertyRows[r]);
            const std::u16string_view phonetic(phoneticRows[r]);
            const std::u16string_view bds(bdsRows[r]);
            for (size_t c = 0; c < latin.size(); ++c) {
                const Key key{r, double(c) + rowOffsets[r]};
                t.qwerty.insert(latin[c], key);
                // A space means no letter here; inserting it would give the space character a key
                // of its own.
                if (c < phonetic.size() && phonetic[c] != u' ') {
                    t.phonetic.insert(phonetic[c], key);
                    t.phoneticToLatin.insert(phonetic[c], latin[c]);
                }
                if (c < bds.size() && bds[c] != u' ') {
                    t.bds.insert(bds[c], key);
                    t.bdsToLatin.insert(bds[c], latin[c]);
                }
            }
        }
        // These two keys lie outside the row strings, so they are placed by hand: ч one key left
        // of я (x 0), ю one key right of щ (x 11).
        t.phonetic.insert(u'ч', Key{0, -1.0});
        t.phoneticToLatin.insert(u'ч', u'`');
        t.phonetic.insert(u'ю', Key{0, 12.0});
        t.phoneticToLatin.insert(u'ю', u'\\');
        return t;
    }();
    return tables;
}

// At most one row and one key width apart. With the offsets, a (x 0.25) is near q (0) and w (1)
// but not e (2). A character missing from the table is near nothing, and a character is near
// itself, which neighbours() rules out beforehand.
bool near(const QHash<char16_t, Key> &keys, char16_t a, char16_t b)
{
    const auto i = keys.constFind(a);
    const auto j = keys.constFind(b);
    if (i == keys.cend() || j == keys.cend())
        return false;
    return std::abs(i->row - j->row) <= 1 && std::abs(i->x - j->x) <= 1.0;
}

// Covers lower-case а to я only; capitals and ѝ fall outside.
bool isCyrillicLetter(QChar c)
{
    return c.unicode() >= 0x430 && c.unicode() <= 0x44f;
}

// A Latin spelling and the Cyrillic letters it may stand for, the usual one first.
struct Unit {
    std::u16string_view latin;
    std::vector<std::u16string_view> cyrillic;
};

// Longest spellings first, so that "sht" is read before "sh" and "s".
const std::vector<Unit> &units()
{
    // The first match wins, so a spelling must stand before any shorter one it begins with. Each
    // entry needs at least one choice, because index 0 is read unconditionally.
    static const std::vector<Unit> table = {
        {u"sht", {u"щ", u"шт"}}, {u"6t", {u"щ", u"шт"}},
        {u"zh", {u"ж", u"зх"}},  {u"ch", {u"ч"}},        {u"sh", {u"ш", u"сх"}}, {u"ts", {u"ц", u"тс"}},
        {u"tz", {u"ц"}},         {u"kh", {u"х", u"кх"}}, {u"yu", {u"ю"}},        {u"ju", {u"ю", u"жу"}},
        {u"iu", {u"ю", u"иу"}},  {u"ya", {u"я"}},        {u"ja", {u"я", u"жа"}},        {u"ia", {u"я", u"ия"}},
        {u"yo", {u"йо"}},        {u"jo", {u"йо", u"жо"}},
        {u"a", {u"а", u"ъ"}},    {u"b", {u"б"}},         {u"c", {u"ц", u"ч", u"к"}}, {u"d", {u"д"}},
        {u"e", {u"е"}},          {u"f", {u"ф"}},         {u"g", {u"г"}},         {u"h", {u"х"}},
        {u"i", {u"и", u"й"}},    {u"j", {u"ж", u"й"}},   {u"k", {u"к"}},         {u"l", {u"л"}},
        {u"m", {u"м"}},          {u"n", {u"н"}},         {u"o", {u"о"}},         {u"p", {u"п"}},
        {u"q", {u"я"}},          {u"r", {u"р"}},         {u"s", {u"с"}},         {u"t", {u"т"}},
        {u"u", {u"у", u"ъ"}},    {u"v", {u"в"}},         {u"w", {u"в"}},         {u"x", {u"кс", u"х", u"ж"}},
        {u"y", {u"ъ", u"й", u"и"}}, {u"z", {u"з"}},      {u"4", {u"ч"}},         {u"6", {u"ш"}},
    };
    return table;
}

} // namespace

namespace Keyboard {

// Both letters must be found in the same table, so a Latin and a Cyrillic letter are never
// neighbours.
bool neighbours(QChar a, QChar b)
{
    const char16_t x = a.toLower().unicode();
    const char16_t y = b.toLower().unicode();
    if (x == y)
        return false;
    const Layouts &t = layouts();
    return near(t.qwerty, x, y) || near(t.phonetic, x, y) || near(t.bds, x, y);
}

// Each layout gives a whole reading or none. For "цат" the phonetic map gives "cat", while on BDS
// ц shares its key with [, so that reading is dropped.
QStringList latinReadings(const QString &cyrillic)
{
    const Layouts &t = layouts();
    QStringList readings;
    for (const QHash<char16_t, char16_t> *map : {&t.phoneticToLatin, &t.bdsToLatin}) {
        QString latin;
        bool letters = !cyrillic.isEmpty();
        for (const QChar c : cyrillic) {
            if (c == QLatin1Char(' ')) {
                latin += c;
                continue;
            }
            const auto key = map->constFind(c.unicode());
            // The end check must come before *key is read.
            if (!isCyrillicLetter(c) || key == map->cend() || !QChar(*key).isLetter()) {
                letters = false;
                break;
            }
            latin += QChar(*key);
        }
        if (letters && !latin.trimmed().isEmpty() && !readings.contains(latin))
            readings.append(latin);
    }
    return readings;
}

bool mayBeTransliterated(const QString &text)
{
    int letters = 0;
    for (const QChar c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            ++letters;
        else if (c != QLatin1Char('4') && c != QLatin1Char('6') && c != QLatin1Char(' ') && c != QLatin1Char('-'))
            return false;
    }
    // A single letter is enough if another accepted character goes with it: "4a" passes, "a" and
    // "64" do not.
    return letters >= 2 || (letters >= 1 && text.size() >= 2);
}

QStringList cyrillicReadings(const QString &latin)
{
    // After this check every character except a space or hyphen has a unit, so only those two
    // reach kept.
    if (!mayBeTransliterated(latin))
        return {};
    // The text cut into units, each with its choices.
    std::vector<const std::vector<std::u16string_view> *> choices;
    std::vector<std::u16string_view> kept; // a space or hyphen, as it is
    // The offset by one keeps the two kinds apart at index 0: "a b" gives 0, -1, 1.
    std::vector<int> parts;                 // index into choices, or -1 - index into kept
    const std::u16string_view text(reinterpret_cast<const char16_t *>(latin.utf16()), size_t(latin.size()));
    for (size_t i = 0; i < text.size();) {
        const Unit *found = nullptr;
        for (const Unit &unit : units()) {
            if (text.substr(i, unit.latin.size()) == unit.latin) {
                found = &unit;
                break;
            }
        }
        if (found) {
            parts.push_back(int(choices.size()));
            choices.push_back(&found->cyrillic);
            i += found->latin.size();
        } else {
            parts.push_back(-1 - int(kept.size()));
            kept.push_back(text.substr(i, 1));
            ++i;
        }
    }
    // Every reading with no unusual choice, then one, then two.
    QStringList readings;
    // pick holds the chosen spelling for each unit; all zeros means the usual one everywhere.
    std::vector<size_t> pick(choices.size(), 0);
    const auto spell = [&] {
        QString s;
        for (const int part : parts) {
            const std::u16string_view piece = part >= 0 ? (*choices[size_t(part)])[pick[size_t(part)]] : kept[size_t(-1 - part)];
            s += QString::fromUtf16(piece.data(), qsizetype(piece.size()));
        }
        // Different picks can spell the same word; a repeat must not use up one of the maxReadings
        // places.
        if (!readings.contains(s))
            readings.append(s);
    };
    spell();
    // One unit at a time leaves its usual choice. "kniga" gives книга first, then кнйга and книгъ
    // here, and кнйгъ from the pairs below.
    for (size_t a = 0; a < choices.size() && readings.size() < maxReadings; ++a) {
        for (size_t x = 1; x < choices[a]->size() && readings.size() < maxReadings; ++x) {
            pick[a] = x;
            spell();
            // Without this reset the next unit's readings would carry two unusual choices.
            pick[a] = 0;
        }
    }
    // Pairs with a < b, so each pair is tried once. Every loop tests the limit, and spell() adds
    // at most one reading per call, so the list cannot exceed maxReadings.
    for (size_t a = 0; a < choices.size() && readings.size() < maxReadings; ++a) {
        for (size_t b = a + 1; b < choices.size() && readings.size() < maxReadings; ++b) {
            for (size_t x = 1; x < choices[a]->size() && readings.size() < maxReadings; ++x) {
                for (size_t y = 1; y < choices[b]->size() && readings.size() < maxReadings; ++y) {
                    pick[a] = x;
                    pick[b] = y;
                    spell();
                }
            }
            pick[a] = pick[b] = 0;
        }
    }
    return readings;
}

} // namespace Keyboard
