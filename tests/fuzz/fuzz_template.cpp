// Template expansion on any page, name and value; and the word page template
// filled the way the page builder fills it, with any values.
#include "page/pagetemplate.h"
#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/markupcheck.h"

#include <QFile>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString consumeText(FuzzedDataProvider &input, size_t maxLength)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxLength);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

const QString &wordTemplate()
{
    static const QString page = [] {
        QFile file(QStringLiteral(":/assets/word.html"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return page;
}

// One expansion either leaves the page as it was or replaces exactly the
// first marker of that name: what comes before the key and after the first
// "-->" that follows it is kept, and the value is inserted whole.
void checkOneExpansion(const QString &page, const QString &name, const QString &value)
{
    QString expanded = page;
    PageTemplate::expand(expanded, name, value);
    const QString key = QStringLiteral("<!--TEMPLATE:") + name;
    const qsizetype start = page.indexOf(key);
    const qsizetype end = start < 0 ? -1 : page.indexOf(QLatin1String("-->"), start);
    const qsizetype bar = start < 0 ? -1 : page.indexOf(QLatin1Char('|'), start);
    if (start < 0 || end < 0 || bar < 0 || bar > end) {
        FUZZ_CHECK(expanded == page, page);
        return;
    }
    // A name that is no marker name (one with "|" or "-" in it) can have the
    // bar or the "-->" inside the key itself; the edit then only must not fail.
    if (bar < start + key.size() || end < start + key.size())
        return;
    FUZZ_CHECK(expanded.size() == page.size() - key.size() - 1 - 3 + value.size(), page);
    FUZZ_CHECK(expanded.startsWith(page.left(start)), page);
    FUZZ_CHECK(expanded.endsWith(page.mid(end + 3)), page);
    FUZZ_CHECK(expanded.mid(bar - key.size(), value.size()) == value, page);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool onWordTemplate = input.ConsumeBool();
    if (!onWordTemplate) {
        const QString name = consumeText(input, 32);
        const QString value = consumeText(input, 256);
        const QString page = consumeText(input, 4096);
        checkOneExpansion(page, name, value);
        return 0;
    }

    // The page builder escapes every value taken from the database, so no
    // value can open a marker or an element, whatever it holds.
    QString page = wordTemplate();
    FUZZ_CHECK(!page.isEmpty(), QStringLiteral("word page template missing"));
    const QString names[] = {QStringLiteral("ICON"), QStringLiteral("WORD"), QStringLiteral("TRANSCRIPTION"),
                             QStringLiteral("MEANING"), QStringLiteral("SIMILAR")};
    for (const QString &name : names) {
        const QString value = consumeText(input, 1024).toHtmlEscaped();
        if (name == QLatin1String("TRANSCRIPTION") && value.isEmpty())
            continue;
        checkOneExpansion(page, name, value);
        PageTemplate::expand(page, name, value);
    }
    const QString stray = MarkupCheck::strayInPage(page);
    FUZZ_CHECK(stray.isEmpty(), stray);
    return 0;
}
