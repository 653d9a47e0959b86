// The Bulgarian Dictionary: every lemma of the hunspell spelling dictionary with
// its part of speech and the forms hunspell traces back to it in the full word
// list; those forms also become inflected forms that lead to the lemma.

#include "sources.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Analysis {
    std::string stem;
    char flag = 0; // 0: the word is the stem itself, without an affix
};

// hunspell's analysis without morphological fields reads " st:STEM fl:F".
std::vector<Analysis> analyse(Hunspell &speller, const std::string &word)
{
    std::vector<Analysis> result;
    for (const std::string &line : speller.analyze(word)) {
        Analysis a;
        const size_t st = line.find("st:");
        if (st == std::string::npos)
            continue;
        const size_t end = line.find(' ', st);
        a.stem = line.substr(st + 3, end == std::string::npos ? std::string::npos : end - st - 3);
        const size_t fl = line.find("fl:");
        if (fl != std::string::npos && fl + 3 < line.size())
            a.flag = line[fl + 3];
        result.push_back(std::move(a));
    }
    return result;
}

// The affix classes of the Bulgarian spelling dictionary: P to Z conjugate verbs,
// A and some of K and L decline adjectives, the others decline nouns.
QString markerOf(char flag, const QString &lemma)
{
    const QString noun = QStringLiteral("същ.");
    const QString adjective = QStringLiteral("прил.");
    if (flag >= 'P' && flag <= 'Z')
        return QStringLiteral("гл.");
    if (flag == 'A')
        return adjective;
    if (flag == 'K')
        return lemma.endsWith(QStringLiteral("и")) || lemma.endsWith(QStringLiteral("ен")) ? adjective : noun;
    if (flag == 'L') {
        for (const char *ending : {"а", "я", "о", "е", "ец"}) {
            if (lemma.endsWith(QString::fromUtf8(ending)))
                return noun;
        }
        return adjective;
    }
    return noun;
}

// Which forms are indexed: all by default (each costs a token of its base word's
// row, not a row); "common" keeps, for lemmas that have both a translation and
// synonyms, all forms of nouns, the indefinite forms of adjectives and the verb
// forms in -х, for comparison. The Bulgarian Dictionary lists every form either way.
bool kept(BulgarianForms policy, bool commonLemma, const QString &marker, const QString &form)
{
    switch (policy) {
    case BulgarianForms::All:
        return true;
    case BulgarianForms::None:
        return false;
    case BulgarianForms::Common:
        break;
    }
    if (!commonLemma)
        return false;
    if (marker == QStringLiteral("гл."))
        return form.endsWith(QStringLiteral("х"));
    if (marker == QStringLiteral("прил.")) {
        for (const char *definite : {"ия", "ият", "та", "то", "те"}) {
            if (form.endsWith(QString::fromUtf8(definite)))
                return false;
        }
    }
    return true;
}

// Irregular and suppletive forms that the spelling dictionary lists as lemmas of
// their own, with the word they are forms of.
const std::vector<std::pair<const char *, const char *>> &irregularForms()
{
    static const std::vector<std::pair<const char *, const char *>> table = {
        {"хора", "човек"}, {"хората", "човек"}, {"човеци", "човек"}, {"места", "място"}, {"местата", "място"},
        {"времена", "време"}, {"времената", "време"}, {"имена", "име"}, {"имената", "име"}, {"деца", "дете"}, {"децата", "дете"}, {"ръце", "ръка"},
        {"ръцете", "ръка"}, {"дни", "ден"}, {"дните", "ден"}, {"очи", "око"}, {"очите", "око"},
        {"уши", "ухо"}, {"ушите", "ухо"}, {"братя", "брат"}, {"братята", "брат"}, {"крака", "крак"},
        {"е", "съм"}, {"са", "съм"}, {"си", "съм"}, {"сме", "съм"}, {"сте", "съм"}, {"бях", "съм"},
        {"беше", "съм"}, {"бе", "съм"}, {"бяхме", "съм"}, {"бяхте", "съм"}, {"бяха", "съм"},
        {"бил", "съм"}, {"била", "съм"}, {"било", "съм"}, {"били", "съм"}, {"бъда", "съм"},
        {"бъдеш", "съм"}, {"бъде", "съм"}, {"бъдем", "съм"}, {"бъдете", "съм"}, {"бъдат", "съм"},
        {"деня", "ден"}, {"денят", "ден"}, {"света", "свят"}, {"светът", "свят"}, {"пътища", "път"},
        {"пътищата", "път"}, {"пътя", "път"}, {"пътят", "път"},
    };
    return table;
}

// Verbs whose forms the spelling dictionary lists one by one, without affixes.
const std::vector<std::pair<const char *, std::vector<const char *>>> &irregularVerbs()
{
    static const std::vector<std::pair<const char *, std::vector<const char *>>> table = {
        {"мога", {"можеш", "може", "можем", "можете", "могат", "можех", "можеше", "можехме", "можехте", "можеха",
                  "можах", "можа", "можахме", "можахте", "можаха", "могъл", "могла", "могло", "могли"}},
        {"дойда", {"дойдеш", "дойде", "дойдем", "дойдете", "дойдат", "дойдох", "дойдохме", "дойдохте", "дойдоха",
                   "дошъл", "дошла", "дошло", "дошли"}},
        {"отида", {"отидеш", "отиде", "отидем", "отидете", "отидат", "отидох", "отидохме", "отидохте", "отидоха",
                   "отишъл", "отишла", "отишло", "отишли"}},
        {"взема", {"вземеш", "вземе", "вземем", "вземете", "вземат", "взех", "взе", "взехме", "взехте", "взеха",
                   "взел", "взела", "взело", "взели", "взет", "взета", "взето", "взети"}},
        {"спя", {"спиш", "спи", "спим", "спите", "спят", "спах", "спа", "спахме", "спахте", "спаха", "спеше",
                 "спях", "спал", "спала", "спало", "спали"}},
        {"стоя", {"стоиш", "стои", "стоим", "стоите", "стоят", "стоях", "стоеше", "стояхме", "стояхте", "стояха",
                  "стоял", "стояла", "стояло", "стояли"}},
        {"видя", {"видиш", "види", "видим", "видите", "видят", "видях", "видя", "видяхме", "видяхте", "видяха",
                  "видял", "видяла", "видяло", "видели", "видян", "видяна", "видяно", "видени"}},
        {"трябва", {"трябваше", "трябвало"}},
    };
    return table;
}

// Both tables as (form, base word) pairs.
std::vector<std::pair<QString, QString>> irregularPairs()
{
    std::vector<std::pair<QString, QString>> pairs;
    for (const auto &[form, of] : irregularForms())
        pairs.emplace_back(QString::fromUtf8(form), QString::fromUtf8(of));
    for (const auto &[verb, forms] : irregularVerbs()) {
        for (const char *form : forms)
            pairs.emplace_back(QString::fromUtf8(form), QString::fromUtf8(verb));
    }
    return pairs;
}



} // namespace

bool readBulgarianForms(const QString &hunspellBase, const QString &wordList, BulgarianForms policy,
                        Collection &collection, QString *error)
{
    SourceStats stats;
    stats.name = QStringLiteral("Bulgarian spelling dictionary");
    const QString affPath = hunspellBase + QStringLiteral(".aff");
    const QString dicPath = hunspellBase + QStringLiteral(".dic");
    QByteArray dic;
    QByteArray words;
    if (!SourceFiles::readAll(dicPath, &dic, error) || !SourceFiles::readAll(wordList, &words, error))
        return false;

    // lemma -> its affix flags
    std::map<QString, QString> lemmas;
    const QStringList dicLines = SourceFiles::lines(dic);
    for (qsizetype i = 1; i < dicLines.size(); ++i) {
        const QString line = dicLines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const QString lemma = line.section(QLatin1Char('/'), 0, 0);
        const QString flags = line.section(QLatin1Char('/'), 1);
        if (!Text::usableHeadWord(lemma) || lemma.contains(QLatin1Char(' '))) {
            ++stats.malformed;
            continue;
        }
        QString &known = lemmas[lemma];
        for (const QChar f : flags) {
            if (f.isLetter() && f.unicode() < 0x80 && !known.contains(f))
                known.append(f);
        }
    }
    stats.records = qint64(lemmas.size());

    std::vector<std::string> list;
    for (const QString &line : SourceFiles::lines(words)) {
        const QString word = line.trimmed();
        if (!word.isEmpty())
            list.push_back(word.toStdString());
    }

    // Analysis is the slow part: split the list over threads, one speller each.
    // hunspell sets up shared tables when a speller is made or destroyed, so
    // that happens here, one speller after the other.
    const QByteArray aff = QFile::encodeName(affPath);
    const QByteArray dicName = QFile::encodeName(dicPath);
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::unique_ptr<Hunspell>> spellers;
    for (unsigned t = 0; t < threads; ++t)
        spellers.push_back(std::make_unique<Hunspell>(aff.constData(), dicName.constData()));
    std::vector<std::vector<Analysis>> analyses(list.size());
    {
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                for (size_t i = t; i < list.size(); i += threads)
                    analyses[i] = analyse(*spellers[t], list[i]);
            });
        }
        for (std::thread &thread : pool)
            thread.join();
    }
    spellers.clear();

    // lemma -> marker -> forms
    std::map<QString, std::map<QString, std::set<QString>>> forms;
    // word -> the lemmas hunspell derives it from by an affix
    std::map<QString, QStringList> derived;
    for (size_t i = 0; i < list.size(); ++i) {
        const QString word = QString::fromStdString(list[i]);
        for (const Analysis &a : analyses[i]) {
            const QString stem = QString::fromStdString(a.stem);
            // "Добри" is a name that hunspell also reads as a form of "добър".
            if (!lemmas.count(stem) || stem == word || !Text::usableHeadWord(word)
                || (word.at(0).isUpper() && !stem.at(0).isUpper()))
                continue;
            const QString marker = markerOf(a.flag, stem);
            forms[stem][marker].insert(word);
            QStringList &from = derived[word];
            if (!from.contains(stem))
                from.append(stem);
            const bool common = collection.articles(2).count(stem) && collection.articles(4).count(stem);
            if (kept(policy, common, marker, word))
                collection.addForm(word, stem);
        }
    }

        // Many lemmas of the spelling dictionary are themselves plural or definite forms
    // (бабата, майките, децата) or irregular forms (хора, дни, бях). Such a lemma
    // becomes a form of its base word rather than a page that lists only itself.
    const auto markerOfLemma = [&](const QString &lemma) {
        for (const int d : {2, 4}) {
            const auto known = collection.articles(d).find(lemma);
            if (known != collection.articles(d).end() && !known->second.groups.isEmpty()
                && !known->second.groups.first().marker.isEmpty())
                return known->second.groups.first().marker;
        }
        const auto flags = lemmas.find(lemma);
        if (flags != lemmas.end() && !flags->second.isEmpty())
            return markerOf(flags->second.at(0).toLatin1(), lemma);
        return QString();
    };
    std::map<QString, QStringList> lemmaBase; // such a word -> the words it is a form of
    const auto known = [&](const QString &word) { return lemmas.count(word) || derived.count(word); };
    std::map<QString, QStringList> irregular;
    QSet<QString> irregularBases;
    for (const auto &[form, of] : irregularPairs()) {
        if (lemmas.count(of) && form != of) {
            irregular[form].append(of);
            irregularBases.insert(of);
        }
    }
    // A lemma with translations or synonyms of its own is a word in its own right
    // (пари, дни): it keeps its page, and no chain of forms passes through it.
    const auto standalone = [&](const QString &word) {
        const auto flags = lemmas.find(word);
        return flags != lemmas.end()
               && (!flags->second.isEmpty() || collection.articles(2).count(word) || collection.articles(4).count(word));
    };
    // The lemmas without affixes, and the words hunspell derives, which may be
    // forms of further words too (жените of женя and of жена).
    std::vector<QString> candidates;
    for (const auto &[lemma, flags] : lemmas) {
        if (flags.isEmpty())
            candidates.push_back(lemma);
    }
    for (const auto &[word, from] : derived) {
        if (!lemmas.count(word))
            candidates.push_back(word);
    }
    for (const auto &[form, of] : irregular) {
        if (!known(form))
            candidates.push_back(form);
    }
    for (const QString &word : candidates) {
        if (word.at(0).isUpper() || irregularBases.contains(word))
            continue;
        QStringList bases;
        const auto fixed = irregular.find(word);
        if (fixed != irregular.end()) {
            lemmaBase.emplace(word, fixed->second);
            continue;
        }
        const auto found = derived.find(word);
        if (found != derived.end())
            bases = found->second;
        // Definite and plural endings on a shorter word: бабата, бабите, баби, мъже,
        // човека (when човекът is a word too).
        for (const char *ending : {"та", "то", "те", "ът", "ят"}) {
            const QString e = QString::fromUtf8(ending);
            if (word.size() >= e.size() + 3 && word.endsWith(e) && known(word.chopped(e.size())))
                bases.append(word.chopped(e.size()));
        }
        if (word.size() > 3) {
            const QString stem = word.chopped(1);
            // A masculine noun takes -а/-ът or -я/-ят, never both: видя is no form of вид.
            if (word.endsWith(QStringLiteral("а")) && known(stem) && known(stem + QStringLiteral("ът"))
                && !known(stem + QStringLiteral("я")))
                bases.append(stem);
            else if (word.endsWith(QStringLiteral("я")) && known(stem) && known(stem + QStringLiteral("ят"))
                     && !known(stem + QStringLiteral("а")))
                bases.append(stem);
            else if (word.endsWith(QStringLiteral("е")) && known(word + QStringLiteral("те")) && known(stem)
                     && known(stem + QStringLiteral("ът")))
                bases.append(stem);
            else if (word.endsWith(QStringLiteral("и")) && known(word + QStringLiteral("те"))) {
                for (const char *ending : {"а", "я"}) {
                    if (known(stem + QString::fromUtf8(ending)))
                        bases.append(stem + QString::fromUtf8(ending));
                }
            }
        }
        bases.removeAll(word);
        bases.removeDuplicates();
        if (!bases.isEmpty())
            lemmaBase.emplace(word, bases);
    }
    // Follow chains (майките -> майки -> майка) to words that are no such forms.
    std::function<void(const QString &, int, QStringList &)> resolve = [&](const QString &word, int depth,
                                                                            QStringList &out) {
        const auto form = lemmaBase.find(word);
        const auto by = derived.find(word);
        QStringList next;
        if (form != lemmaBase.end())
            next = form->second;
        else if (!lemmas.count(word) && by != derived.end())
            next = by->second;
        if (next.isEmpty() || depth == 4 || standalone(word)) {
            if (lemmas.count(word) && !out.contains(word))
                out.append(word);
            return;
        }
        for (const QString &n : std::as_const(next))
            resolve(n, depth + 1, out);
    };
    for (const auto &[lemma, direct] : lemmaBase) {
        QStringList bases;
        for (const QString &d : direct)
            resolve(d, 1, bases);
        for (const QString &base : std::as_const(bases)) {
            if (base == lemma || (lemmaBase.count(base) && !standalone(base)))
                continue;
            collection.addForm(lemma, base);
            bool listed = false;
            for (const auto &pair : forms[base])
                listed = listed || pair.second.count(lemma);
            if (listed)
                continue;
            QString marker = markerOfLemma(base);
            if (marker.isEmpty())
                marker = QStringLiteral("същ.");
            forms[base][marker].insert(lemma);
        }
    }

    const QString formsLabel = QStringLiteral("форми");
    for (const auto &[lemma, flags] : lemmas) {
        if (lemmaBase.count(lemma) && collection.forms().count(lemma) && !standalone(lemma))
            continue;
        Article &article = collection.article(3, lemma);
        const auto found = forms.find(lemma);
        if (found != forms.end()) {
            // Parts of speech in the order of the lemma's affix classes.
            QStringList markers;
            for (const QChar flag : flags) {
                const QString marker = markerOf(flag.toLatin1(), lemma);
                if (!markers.contains(marker))
                    markers.append(marker);
            }
            for (const auto &pair : found->second) {
                if (!markers.contains(pair.first))
                    markers.append(pair.first);
            }
            for (const QString &marker : markers) {
                const auto set = found->second.find(marker);
                if (set == found->second.end())
                    continue;
                QStringList list{lemma};
                for (const QString &form : set->second)
                    list.append(form);
                article.addSense(marker, Sense{formsLabel, list.join(QStringLiteral(", "))});
            }
            continue;
        }
        // No other form in the word list (an invariable word, a name, or an
        // irregular word whose forms are lemmas of their own): the part of speech
        // comes from the translations or the thesaurus when they know the word.
        QString marker;
        for (const int d : {2, 4}) {
            const auto known = collection.articles(d).find(lemma);
            if (marker.isEmpty() && known != collection.articles(d).end() && !known->second.groups.isEmpty())
                marker = known->second.groups.first().marker;
        }
        if (marker.isEmpty() && !flags.isEmpty())
            marker = markerOf(flags.at(0).toLatin1(), lemma);
        const bool name = lemma.at(0).isUpper();
        article.addSense(marker, Sense{name ? QStringLiteral("собствено име") : formsLabel, lemma});
    }
    collection.stats.push_back(stats);
    return true;
}
