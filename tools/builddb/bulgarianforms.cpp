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
        {"деня", "ден"}, {"денят", "ден"}, {"дена", "ден"}, {"света", "свят"}, {"светът", "свят"}, {"пътища", "път"},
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
        {"спя", {"спиш", "спи", "спим", "спите", "спят", "спах", "спа", "спахме", "спахте", "спаха", "спях", "спеше",
                 "спяхме", "спяхте", "спяха", "спал", "спала", "спало", "спали", "спял", "спяла", "спяло", "спели"}},
        {"стоя", {"стоиш", "стои", "стоим", "стоите", "стоят", "стоях", "стоеше", "стояхме", "стояхте", "стояха",
                  "стоял", "стояла", "стояло", "стояли"}},
        {"видя", {"видиш", "види", "видим", "видите", "видят", "видях", "видя", "видяхме", "видяхте", "видяха",
                  "видял", "видяла", "видяло", "видели", "видян", "видяна", "видяно", "видени"}},
        {"трябва", {"трябваше", "трябвало"}},
    };
    return table;
}

// Verbs whose paradigm follows no affix class, by category: their forms are
// lemmas of their own, so their categories are written down here.
const std::vector<std::pair<const char *, std::vector<std::pair<const char *, std::vector<const char *>>>>> &
labelledParadigms()
{
    static const std::vector<std::pair<const char *, std::vector<std::pair<const char *, std::vector<const char *>>>>>
        table = {
            {"съм",
             {{"сег. вр.", {"съм", "си", "е", "сме", "сте", "са"}},
              {"мин. вр.", {"бях", "беше", "бе", "бяхме", "бяхте", "бяха"}},
              {"мин. деят. прич.", {"бил", "била", "било", "били", "билия", "билият", "билата", "билото", "билите"}},
              {"св. вид, сег. вр.", {"бъда", "бъдеш", "бъде", "бъдем", "бъдете", "бъдат"}}}},
        };
    return table;
}

// The tables as (form, base word) pairs.
std::vector<std::pair<QString, QString>> irregularPairs()
{
    std::vector<std::pair<QString, QString>> pairs;
    for (const auto &[lemma, groups] : labelledParadigms()) {
        for (const auto &[label, forms] : groups) {
            for (const char *form : forms)
                pairs.emplace_back(QString::fromUtf8(form), QString::fromUtf8(lemma));
        }
    }
    for (const auto &[form, of] : irregularForms())
        pairs.emplace_back(QString::fromUtf8(form), QString::fromUtf8(of));
    for (const auto &[verb, forms] : irregularVerbs()) {
        for (const char *form : forms)
            pairs.emplace_back(QString::fromUtf8(form), QString::fromUtf8(verb));
    }
    return pairs;
}

// One labelled line of a paradigm: a grammatical category and its forms.
struct FormGroup {
    QString label; // empty: the category could not be told
    QStringList forms;
    QHash<QString, QString> notes; // a form's article, shown after it
};

// Groups the forms of one lemma by grammatical category. The categories follow
// from how the forms relate to each other, not from one form's ending alone:
// a definite form is another form of the same paradigm plus an article, a
// plural is a form other than the lemma that takes the plural article, a tense
// is a series of person forms built on one stem, a participle is a form that
// is declined like an adjective. Whatever fits none of these stays unlabelled.
QList<FormGroup> paradigmGroups(const QString &marker, const QString &lemma, const std::set<QString> &forms)
{
    std::set<QString> all = forms;
    all.insert(lemma);
    const auto has = [&](const QString &w) { return all.count(w) > 0; };
    std::set<QString> placed;
    QList<FormGroup> groups;
    const auto add = [&](const QString &label, const QStringList &candidates, const QHash<QString, QString> &notes = {}) {
        FormGroup group{label, {}, notes};
        for (const QString &w : candidates) {
            if (has(w) && !group.forms.contains(w)) {
                group.forms.append(w);
                placed.insert(w);
            }
        }
        if (!group.forms.isEmpty())
            groups.append(group);
    };
    const auto with = [](const QString &form, const char *piece) { return form + QString::fromUtf8(piece); };
    const auto ends = [](const QString &form, const char *piece) { return form.endsWith(QString::fromUtf8(piece)); };
    const QString fullArticle = QStringLiteral("пълен член");
    const QString shortArticle = QStringLiteral("кратък член");

    for (const auto &[irregular, table] : labelledParadigms()) {
        if (lemma != QString::fromUtf8(irregular))
            continue;
        for (const auto &[label, list] : table) {
            QStringList candidates;
            for (const char *form : list)
                candidates.append(QString::fromUtf8(form));
            add(QString::fromUtf8(label), candidates);
        }
    }
    const bool written = !groups.isEmpty();
    if (written) {
        // The table above holds the whole paradigm.
    } else if (marker == QStringLiteral("гл.")) {
        // Present: the second person singular in -ш is the third plus ш; the
        // plural persons are built on the third person singular, whose stem is
        // the lemma's up to a changed last consonant (мога, можеш).
        const auto sameStem = [](QString a, QString b) {
            for (QString *s : {&a, &b}) {
                if (!s->isEmpty()) {
                    const QChar last = s->back();
                    const qsizetype i = QStringLiteral("кгх").indexOf(last);
                    if (i >= 0)
                        s->back() = QStringLiteral("чжш").at(i);
                }
            }
            return a == b;
        };
        // The verbs in -ям and -дам build it on -д (изям, изядеш; продам, продадеш).
        // Where the word list has two series (доближеш, доближиш), both are the verb's.
        QStringList present;
        for (const QString &second : all) {
            const QString third = second.chopped(1);
            if (!ends(second, "ш") || !has(third) || second == lemma
                || !(sameStem(third.chopped(1), lemma.chopped(1)) || third == lemma.chopped(1)
                     || (ends(lemma, "м") && third == with(lemma.chopped(1), "де"))))
                continue;
            if (present.isEmpty())
                present << lemma;
            present << second << third << with(third, "м") << with(third, "ме") << with(third, "те") << with(lemma, "т")
                    << with(third, "т") << with(third.chopped(1), "ат");
        }
        add(QStringLiteral("сег. вр."), present);
        // Past tenses: a first person singular in -х with its -хме, -хте, -ха.
        // The imperfect's second and third person ends in -ше on the same stem;
        // the aorist's is the stem itself.
        QStringList series;
        for (const QString &w : all) {
            if (w.size() > 2 && ends(w, "х") && has(with(w, "ме")) && has(with(w, "те")) && has(with(w, "а")))
                series.append(w);
        }
        QStringList imperfect;
        for (const QString &h : std::as_const(series)) {
            if (has(with(h.chopped(1), "ше")))
                imperfect.append(h);
        }
        if (imperfect.isEmpty()) {
            for (const QString &h : std::as_const(series)) {
                if (ends(h, "ях") && has(with(h.chopped(2), "еше")))
                    imperfect.append(h);
            }
        }
        QStringList aorist;
        for (const QString &h : std::as_const(series)) {
            if (!imperfect.contains(h))
                aorist.append(h);
        }
        // One series for both (чаках): its stem alone is the aorist's third person.
        if (aorist.isEmpty() && series.size() == 1 && has(series.first().chopped(1)))
            aorist = series;
        const auto aoristThird = [&](const QString &h) {
            if (has(h.chopped(1)))
                return h.chopped(1);
            return ends(h, "ох") ? with(h.chopped(2), "е") : QString();
        };
        for (const QString &h : std::as_const(aorist))
            add(QStringLiteral("мин. св. вр."), {h, aoristThird(h), with(h, "ме"), with(h, "те"), with(h, "а")});
        for (const QString &h : std::as_const(imperfect)) {
            const QString third = has(with(h.chopped(1), "ше")) ? with(h.chopped(1), "ше") : with(h.chopped(2), "еше");
            add(QStringLiteral("мин. несв. вр."), {h, third, with(h, "ме"), with(h, "те"), with(h, "а")});
        }
        // Imperative: -й or -ж with -те (изяж), or -и with -ете on the same stem.
        QStringList imperative;
        for (const QString &w : all) {
            if ((ends(w, "й") || ends(w, "ж")) && has(with(w, "те")))
                imperative << w << with(w, "те");
            else if (ends(w, "и") && w.size() > 2 && has(with(w.chopped(1), "ете")))
                imperative << w << with(w.chopped(1), "ете");
        }
        add(QStringLiteral("повелително наклонение"), imperative);
        // Participles: a masculine form with its feminine -а, neuter -о and
        // plural -и (рекъл: рекла, рекло, рекли), and their definite forms.
        std::vector<std::pair<QString, QStringList>> participles;
        // Before -и the я of -ял, -ян, -ят and -ящ may turn to е (видял, видели,
        // виделият; дерящ, дерещи); the word list has both.
        for (const QString &b : all) {
            const QString stem = ends(b, "ъл") ? with(b.chopped(2), "л") : b;
            const QString plural = b.size() > 2 && (ends(b, "ял") || ends(b, "ян") || ends(b, "ят") || ends(b, "ящ"))
                                       ? with(b.chopped(2), "е") + b.back()
                                       : stem;
            if (b == lemma || !has(with(stem, "а")) || !has(with(stem, "о"))
                || !(has(with(plural, "и")) || has(with(stem, "и"))))
                continue;
            QStringList list{b, with(stem, "а"), with(stem, "о")};
            for (const char *ending : {"и", "ия", "ият"})
                list << with(plural, ending) << with(stem, ending);
            list << with(stem, "ата") << with(stem, "ото") << with(plural, "ите") << with(stem, "ите");
            participles.emplace_back(b, list);
        }
        const auto stemOf = [](const QString &h) { return h.chopped(1); };
        QStringList activeLeft;
        for (const auto &[b, list] : participles) {
            if (ends(b, "л")) {
                // The -л participles are built on the stems of the two past tenses.
                bool done = false;
                for (const QString &h : std::as_const(aorist)) {
                    if (!done && with(stemOf(h), "л") == b && !imperfect.contains(h)) {
                        add(QStringLiteral("мин. св. деят. прич."), list);
                        done = true;
                    }
                }
                // One series for both tenses has one participle for both (чакал).
                for (const QString &h : std::as_const(aorist)) {
                    if (!done && with(stemOf(h), "л") == b && imperfect.contains(h)) {
                        add(QStringLiteral("мин. деят. прич."), list);
                        done = true;
                    }
                }
                for (const QString &h : std::as_const(imperfect)) {
                    if (!done && (with(stemOf(h), "л") == b
                                  || (ends(h, "ях") && with(h.chopped(2), "ел") == b && !has(with(stemOf(h), "л"))))) {
                        add(QStringLiteral("мин. несв. деят. прич."), list);
                        done = true;
                    }
                }
                if (!done)
                    activeLeft.append(b);
            }
        }
        // A verb has two -л participles at most: with the imperfect one known,
        // the other is the aorist's (чел beside четял).
        for (const auto &[b, list] : participles) {
            if (!activeLeft.contains(b))
                continue;
            bool imperfectKnown = false, aoristKnown = false;
            for (const FormGroup &g : std::as_const(groups)) {
                imperfectKnown = imperfectKnown || g.label == QStringLiteral("мин. несв. деят. прич.");
                aoristKnown = aoristKnown || g.label == QStringLiteral("мин. св. деят. прич.");
            }
            if (imperfectKnown && !aoristKnown && activeLeft.size() == 1 && !aorist.isEmpty())
                add(QStringLiteral("мин. св. деят. прич."), list);
            else
                add(QStringLiteral("мин. деят. прич."), list);
        }
        for (const auto &[b, list] : participles) {
            if (ends(b, "щ"))
                add(QStringLiteral("сег. деят. прич."), list);
        }
        for (const auto &[b, list] : participles) {
            if (ends(b, "н") || ends(b, "т"))
                add(QStringLiteral("мин. страд. прич."), list);
        }
        QStringList gerund;
        for (const QString &w : all) {
            if (ends(w, "йки"))
                gerund.append(w);
        }
        add(QStringLiteral("деепричастие"), gerund);
    } else if (marker == QStringLiteral("прил.")) {
        // The article tells gender and number: -ят after the masculine -ия,
        // -та after the feminine, -то after the neuter, -те after the plural.
        // The head word may be the feminine or the neuter where the word list
        // lacks the masculine (двувърха); a verb's -а with -те is no plural (бърза,
        // бързате of бързам).
        QStringList masculine, feminine, neuter, plural;
        const bool genderedLemma = ((ends(lemma, "а") || ends(lemma, "я")) && has(with(lemma, "та")))
                                   || ((ends(lemma, "о") || ends(lemma, "е")) && has(with(lemma, "то")));
        if (!genderedLemma)
            masculine << lemma;
        QHash<QString, QString> notes;
        for (const QString &w : all) {
            if (w == lemma && !genderedLemma)
                continue;
            if (ends(w, "я") && has(with(w, "т"))) {
                masculine << with(w, "т") << w;
                notes.insert(with(w, "т"), fullArticle);
                notes.insert(w, shortArticle);
            }
            if ((ends(w, "а") || ends(w, "я")) && has(with(w, "та")))
                feminine << w << with(w, "та");
            if ((ends(w, "о") || ends(w, "е")) && has(with(w, "то")))
                neuter << w << with(w, "то");
            if (ends(w, "и") && has(with(w, "те")))
                plural << w << with(w, "те");
        }
        // Adjectives in -и are plurals as they stand (везирски, везирските).
        if (has(with(lemma, "те")))
            plural << lemma << with(lemma, "те");
        add(QStringLiteral("м. р."), masculine, notes);
        add(QStringLiteral("ж. р."), feminine);
        add(QStringLiteral("ср. р."), neuter);
        add(QStringLiteral("мн. ч."), plural);
    } else if (marker == QStringLiteral("същ.")) {
        // Singular: the lemma with its article, -та, -то, or for a masculine
        // noun the full -ът/-ят beside the short -а/-я.
        // A lemma with the plural article and no singular one is itself a
        // plural (броеве, броевете).
        const bool pluralLemma = has(with(lemma, "те")) && !has(with(lemma, "та")) && !has(with(lemma, "то"))
                                 && !has(with(lemma, "ът")) && !has(with(lemma.chopped(1), "ят"))
                                 && !has(with(lemma, "ят"));
        // Lemma plus -та is a plural where it takes an article itself (морета).
        QStringList singular;
        if (!pluralLemma)
            singular << lemma << with(lemma, "то");
        if (!pluralLemma && !has(with(lemma, "тата")))
            singular.insert(1, with(lemma, "та"));
        QStringList shortForms;
        QHash<QString, QString> notes;
        for (const QString &w : all) {
            const QString shortForm = ends(w, "ът") ? with(w.chopped(2), "а") : ends(w, "ят") ? w.chopped(1) : QString();
            // On the lemma itself, on its stem without -й (героят), or without
            // the ъ of its last syllable (шовинизмът, вятърът beside ветровете).
            const QString base = w.chopped(2);
            const bool onLemma = base == lemma || with(base, "й") == lemma
                                 || (lemma.size() > 3 && lemma.at(lemma.size() - 2) == QChar(0x044A)
                                     && base == lemma.chopped(2) + lemma.back());
            if (!shortForm.isEmpty() && onLemma) {
                singular.append(w);
                notes.insert(w, fullArticle);
                if (has(shortForm)) {
                    shortForms.append(shortForm);
                    notes.insert(shortForm, shortArticle);
                }
            }
        }
        singular.append(shortForms);
        // Where the full article drops the ъ (шовинизмът), the word list also has
        // the short one that keeps it (шовинизъма), which is no count form.
        const QString keptShort = with(lemma, "а");
        if (lemma.size() > 3 && lemma.at(lemma.size() - 2) == QChar(0x044A)
            && has(lemma.chopped(2) + lemma.back() + QStringLiteral("ът")) && has(keptShort)
            && !shortForms.contains(keptShort)) {
            singular.append(keptShort);
            notes.insert(keptShort, shortArticle);
        }
        add(QStringLiteral("ед. ч."), singular, notes);
        // Plural: any other form that takes the article of the plural, -те or,
        // after -а (деца, морета, буйства), -та; the word list has буйствате too.
        QStringList plural;
        for (const QString &w : all) {
            if (placed.count(w) || (w == lemma && !pluralLemma))
                continue;
            if ((ends(w, "а") || ends(w, "я")) && has(with(w, "та")))
                plural << w << with(w, "та") << with(w, "те");
            else if (has(with(w, "те")))
                plural << w << with(w, "те");
        }
        add(QStringLiteral("мн. ч."), plural);
        // The short form of a masculine noun is also its count form (два стола);
        // nouns for persons, the ones with a vocative, count with the plural.
        // The vocative: the lemma, or the lemma less its last letter, plus -е, -о,
        // -ю or -у, and no article of its own (брате, жено, герою, старецо).
        QStringList vocative;
        for (const QString &w : all) {
            const bool onLemma = w.chopped(1) == lemma || w.chopped(1) == lemma.chopped(1)
                                 || (ends(lemma, "ец") && w == with(lemma, "о"));
            if (!placed.count(w) && onLemma && !has(with(w, "те")) && !has(with(w, "та"))
                && (ends(w, "е") || ends(w, "о") || ends(w, "ю") || ends(w, "у")))
                vocative.append(w);
        }
        // The count form ends in -а also where the short form ends in -я, when the
        // paradigm has it (два дена beside деня; the word list has no пъта, коня stays).
        QStringList countForms;
        for (const QString &form : std::as_const(shortForms)) {
            const QString hard = with(form.chopped(1), "а");
            countForms.append(ends(form, "я") && has(hard) && !placed.count(hard) ? hard : form);
        }
        if (vocative.isEmpty() && !countForms.isEmpty()) {
            for (const QString &form : std::as_const(countForms))
                placed.insert(form);
            groups.append(FormGroup{QStringLiteral("бройна форма"), countForms, {}});
        }
        add(QStringLiteral("звателна форма"), vocative);
    }
    QStringList rest;
    if (!placed.count(lemma))
        rest.append(lemma);
    for (const QString &w : all) {
        if (!placed.count(w) && w != lemma)
            rest.append(w);
    }
    if (!rest.isEmpty())
        groups.append(FormGroup{QString(), rest, {}});
    return groups;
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
    // word -> the parts of speech of the classes hunspell derives it by
    std::map<QString, QSet<QString>> derivedMarkers;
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
            derivedMarkers[word].insert(marker);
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
    QSet<QString> irregularVerbBases;
    for (const auto &[verb, forms] : irregularVerbs())
        irregularVerbBases.insert(QString::fromUtf8(verb));
    for (const auto &[verb, groups] : labelledParadigms())
        irregularVerbBases.insert(QString::fromUtf8(verb));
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
    // The masculine definite -ия/-ият beside a plural -и is the masculine word's,
    // not the feminine's or the plural's that the spelling dictionary also lists
    // as lemmas (взелия is взел's, not взела's; нейния неин's; умрелия умрял's).
    // The masculine is the stem, or the stem with the ъ or е of its last syllable
    // (дорасъл, пресен), the я that turns to е before -и (умрял, привлякъл) or the и
    // that turns to й (неин).
    const auto masculineOf = [&](const QString &word) {
        const qsizetype cut = word.endsWith(QStringLiteral("ият")) ? 3 : word.endsWith(QStringLiteral("ия")) ? 2 : 0;
        const QString stem = word.chopped(cut);
        if (cut == 0 || stem.size() < 2 || !known(stem + QStringLiteral("ия")) || !known(stem + QStringLiteral("ият"))
            || !known(stem + QStringLiteral("и")))
            return QString();
        QStringList stems{stem};
        const qsizetype e = stem.lastIndexOf(QChar(0x0435));
        if (e > 0)
            stems.append(stem.left(e) + QChar(0x044F) + stem.mid(e + 1));
        QStringList candidates;
        for (const QString &s : std::as_const(stems))
            candidates << s << s.chopped(1) + QChar(0x044A) + s.back() << s.chopped(1) + QChar(0x0435) + s.back();
        if (stem.size() > 2 && stem.at(stem.size() - 2) == QChar(0x0439))
            candidates.append(stem.left(stem.size() - 2) + QChar(0x0438) + stem.back());
        for (const QString &c : std::as_const(candidates)) {
            if (c != word && known(c))
                return c;
        }
        return QString();
    };
    // Only a verb's or only an adjective's form, by its classes or by hunspell's analysis.
    const auto only = [&](const QString &w, const QString &marker) {
        const auto flags = lemmas.find(w);
        if (flags != lemmas.end()) {
            for (const QChar flag : flags->second) {
                if (markerOf(flag.toLatin1(), w) != marker)
                    return false;
            }
            return !flags->second.isEmpty();
        }
        const auto found = derivedMarkers.find(w);
        return found != derivedMarkers.end() && found->second == QSet<QString>{marker};
    };
    const auto verbForm = [&](const QString &w) { return !lemmas.count(w) && only(w, QStringLiteral("гл.")); };
    // Present forms in -ят of verbs in -я that are lemmas without affixes (замелят).
    QSet<QString> presentForms;
    // The -и adjectives have their neuter in -е (кози, козя, козе, козия): the
    // masculine is the plural's spelling, not the stem (коч is a noun of its own).
    const auto softAdjective = [&](const QString &stem) {
        return known(stem + QStringLiteral("е")) && !known(stem + QStringLiteral("о"))
               && lemmas.count(stem + QStringLiteral("и")) ? stem + QStringLiteral("и") : QString();
    };
    // The spelling dictionary lists some adjectives and participles form by form
    // (взет, взета, взето, взети, взетия ...). A word without affixes that is one of
    // such a paradigm, on a stem with the masculine definite -ия and -ият, belongs
    // to the paradigm's head word: the masculine, or where the word list lacks it
    // the feminine, the neuter or the plural. взето is взет's neuter, not взе plus
    // an article; коча is кочи's feminine.
    const auto familyStemOf = [&](const QString &word) {
        for (const char *ending : {"ият", "ия", "ата", "ята", "ото", "ето", "ите", "а", "я", "о", "е", "и"}) {
            const QString e = QString::fromUtf8(ending);
            if (!word.endsWith(e))
                continue;
            const QString stem = word.chopped(e.size());
            // Not a verb's participle, which hunspell derives with the verb (криле is
            // no form of крил, крия's participle); the soft feminine -я and the
            // neuter -е with their articles (синя, синята; козе, козето), and only
            // where the paradigm has no -а or -о (добре is an adverb beside добро).
            if (stem.size() < 2 || !known(stem + QStringLiteral("ия")) || !known(stem + QStringLiteral("ият"))
                || verbForm(stem + QStringLiteral("ия")))
                continue;
            if ((e.startsWith(QStringLiteral("я")) && !known(stem + QStringLiteral("ята")))
                || (e.startsWith(QStringLiteral("е")) && (!known(stem + QStringLiteral("ето")) || known(stem + QStringLiteral("о")))))
                continue;
            for (const char *other : {"а", "я", "о", "е", "и"}) {
                if (known(stem + QString::fromUtf8(other)))
                    return stem;
            }
        }
        return QString();
    };
    // Soft: the feminine in -я (синя), the neuter in -е (козе); the stem alone is
    // then no masculine (коз is a noun; кози is the adjective).
    const auto softFeminine = [&](const QString &stem) { return known(stem + QStringLiteral("ята")); };
    const auto softNeuter = [&](const QString &stem) {
        return known(stem + QStringLiteral("ето")) && !known(stem + QStringLiteral("о"));
    };
    const auto familyHeadOf = [&](const QString &stem) {
        QString head = softAdjective(stem);
        if (head.isEmpty() && !softNeuter(stem))
            head = masculineOf(stem + QStringLiteral("ия"));
        const QString feminine = stem + (softFeminine(stem) ? QStringLiteral("я") : QStringLiteral("а"));
        const QString neuter = stem + (softNeuter(stem) ? QStringLiteral("е") : QStringLiteral("о"));
        for (const QString &form : {feminine, neuter, stem + QStringLiteral("и")}) {
            if (head.isEmpty() && lemmas.count(form))
                head = form;
        }
        return head;
    };
    std::map<QString, QString> families; // head word -> the stem of its paradigm
    QSet<QString> masculineDefinite;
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
        // What hunspell derives it knows the base of (белия is бял's, not бел's).
        const QString familyStem = found == derived.end() ? familyStemOf(word) : QString();
        const QString head = familyStem.isEmpty() ? QString() : familyHeadOf(familyStem);
        if (!head.isEmpty()) {
            families.emplace(head, familyStem);
            if (head != word) {
                masculineDefinite.insert(word);
                lemmaBase.emplace(word, QStringList{head});
            }
            continue;
        }
        // A verb form takes no article: бързате is бързам's only, not бърза's plus -те.
        if (verbForm(word)) {
            if (!bases.isEmpty())
                lemmaBase.emplace(word, bases);
            continue;
        }
        // Definite and plural endings on a shorter word: бабата, бабите, баби, мъже,
        // човека (when човекът is a word too).
        for (const char *ending : {"та", "то", "те", "ът", "ят"}) {
            const QString e = QString::fromUtf8(ending);
            if (word.size() < e.size() + 3 || !word.endsWith(e) || !known(word.chopped(e.size())))
                continue;
            const QString shorter = word.chopped(e.size());
            // Only a noun takes -ът or -ят: after a participle or an adjective -ят is
            // the present of a verb in -я (замелят is замеля's, not замел's, the
            // participle of замета; смелят смеля's, not the adjective смел's). No
            // verb form takes an article (трите is no form of три, трия's aorist).
            const bool noun = !verbForm(shorter) && !only(shorter, QStringLiteral("прил."));
            if (e == QStringLiteral("ят") && !noun) {
                if (lemmas.count(shorter + QStringLiteral("я"))) {
                    bases.append(shorter + QStringLiteral("я"));
                    if (known(shorter + QStringLiteral("иш")) || known(shorter + QStringLiteral("еш")))
                        presentForms.insert(word);
                }
                continue;
            }
            if (verbForm(shorter))
                continue;
            bases.append(shorter);
        }
        if (word.size() > 3) {
            const QString stem = word.chopped(1);
            // A masculine noun takes -а/-ът or -я/-ят, never both: видя is no form of вид.
            // Nor does a participle take the short article (меля is no form of мел).
            const bool participle = verbForm(stem);
            if (!participle && word.endsWith(QStringLiteral("а")) && known(stem) && known(stem + QStringLiteral("ът"))
                && !known(stem + QStringLiteral("я")))
                bases.append(stem);
            // -ия/-ият is an adjective's article (клания, кланият of клан), not a noun's on клани.
            else if (!participle && word.endsWith(QStringLiteral("я")) && known(stem) && known(stem + QStringLiteral("ят"))
                     && !known(stem + QStringLiteral("а")) && !stem.endsWith(QStringLiteral("и")))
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
            // The irregular verbs' forms are verb forms whatever else the base may be.
            // A form of an adjective's paradigm is an adjective's whatever else the
            // base is (поетия is the participle поет's, not the noun's).
            QString marker = irregularVerbBases.contains(base) || presentForms.contains(lemma) ? QStringLiteral("гл.")
                             : masculineDefinite.contains(lemma) ? QStringLiteral("прил.")
                                                                 : markerOfLemma(base);
            if (marker.isEmpty())
                marker = QStringLiteral("същ.");
            forms[base][marker].insert(lemma);
        }
    }
    // An irregular form that is also a word with a class of its own (било, the
    // noun "ridge") is a form of both.
    for (const auto &[form, of] : irregular) {
        const auto flags = lemmas.find(form);
        if (flags == lemmas.end() || flags->second.isEmpty())
            continue;
        for (const QString &base : of) {
            collection.addForm(form, base);
            const QString marker = irregularVerbBases.contains(base) ? QStringLiteral("гл.") : markerOfLemma(base);
            forms[base][marker.isEmpty() ? QStringLiteral("същ.") : marker].insert(form);
        }
    }
    std::map<QString, QSet<QString>> nounOwnForms; // the noun's forms, though the verb's too
    // A feminine noun that the spelling dictionary has only as a verb (жена, which
    // it conjugates like жъна) still has its noun's forms where the translations
    // know it first of all as a noun: жената, жени, жените, жено.
    for (const auto &[lemma, flags] : lemmas) {
        const auto bulgarian = collection.articles(2).find(lemma);
        if (flags.isEmpty() || !(lemma.endsWith(QStringLiteral("а")) || lemma.endsWith(QStringLiteral("я")))
            || bulgarian == collection.articles(2).end() || bulgarian->second.groups.isEmpty()
            || bulgarian->second.groups.first().marker != QStringLiteral("същ."))
            continue;
        bool verbOnly = true;
        for (const QChar flag : flags)
            verbOnly = verbOnly && markerOf(flag.toLatin1(), lemma) == QStringLiteral("гл.");
        if (!verbOnly)
            continue;
        const QString stem = lemma.chopped(1);
        for (const QString &form : {lemma + QStringLiteral("та"), stem + QStringLiteral("и"), stem + QStringLiteral("ите"),
                                    stem + QStringLiteral("о")}) {
            if (known(form)) {
                forms[lemma][QStringLiteral("същ.")].insert(form);
                collection.addForm(form, lemma);
                nounOwnForms[lemma].insert(form);
            }
        }
    }
    // The head word of such a paradigm lists all of it, also the forms that are
    // another word's too (поета is also the noun поет's short form).
    for (const auto &[head, stem] : families) {
        const QString feminine = softFeminine(stem) ? QStringLiteral("я") : QStringLiteral("а");
        const QString neuter = softNeuter(stem) ? QStringLiteral("е") : QStringLiteral("о");
        for (const QString &ending : {QStringLiteral("ия"), QStringLiteral("ият"), feminine, feminine + QStringLiteral("та"), neuter,
                                      neuter + QStringLiteral("то"), QStringLiteral("и"), QStringLiteral("ите")}) {
            const QString form = stem + ending;
            if (form != head && known(form)) {
                forms[head][QStringLiteral("прил.")].insert(form);
                collection.addForm(form, head);
            }
        }
    }

    const QString formsLabel = QStringLiteral("форми");
    const QHash<QString, QString> formOwners = SourceFiles::reviewedFormOwners();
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
            // Of a homograph, the word that both the translations and the
            // thesaurus know first leads: the affix classes' order says nothing of
            // use (жена, the woman, before the verb "reap"). One of them alone is
            // not enough, as FreeDict files a Bulgarian word under its English
            // word's part of speech (транспонирам under the noun "transpose").
            QStringList firsts;
            for (const int d : {2, 4}) {
                const auto other = collection.articles(d).find(lemma);
                if (other != collection.articles(d).end() && !other->second.groups.isEmpty())
                    firsts.append(other->second.groups.first().marker);
            }
            const QString known = firsts.size() == 2 && firsts.at(0) == firsts.at(1) ? firsts.at(0) : QString();
            if (!known.isEmpty() && markers.indexOf(known) > 0) {
                markers.removeAll(known);
                markers.prepend(known);
            }
            for (const QString &marker : markers) {
                const auto set = found->second.find(marker);
                if (set == found->second.end())
                    continue;
                const QList<FormGroup> groups = paradigmGroups(marker, lemma, set->second);
                // A form that hunspell also traces to another lemma with a page of its
                // own is that word's (мушканията is мушкане's, not мушкам's): the
                // unlabelled forms leave it to that page.
                const auto elsewhere = [&](const QString &form) {
                    const auto from = derived.find(form);
                    if (from == derived.end())
                        return false;
                    for (const QString &other : from->second) {
                        if (other != lemma && lemmas.count(other)
                            && !(lemmaBase.count(other) && collection.forms().count(other) && !standalone(other)))
                            return true;
                    }
                    return false;
                };
                // A noun's definite and plural forms also open its Bulgarian / English
                // page, "(форми) книгата; мн. ч. книги", when the page is first of all a
                // noun's (чета "read" is no noun's).
                const auto bulgarian = collection.articles(2).find(lemma);
                if (marker == QStringLiteral("същ.") && bulgarian != collection.articles(2).end()
                    && !bulgarian->second.groups.isEmpty() && bulgarian->second.groups.first().marker == marker
                    && bulgarian->second.lead.text.isEmpty()) {
                    // Not the forms of another word that the paradigm holds too (градят, гради of градя).
                    QStringList lead;
                    for (const FormGroup &group : groups) {
                        QStringList own = group.forms;
                        // An irregular plural is the word's by the table, with its article
                        // (хора, хората), though hunspell also derives хора from хор and
                        // хоро; without it the line gave the affix class's archaic човеци.
                        const auto irregularOf = [&](const QString &form) {
                            const auto of = irregular.find(form);
                            return of != irregular.end() && of->second.contains(lemma);
                        };
                        const auto irregularPlural = [&](const QString &form) {
                            return group.label == QStringLiteral("мн. ч.") && irregularOf(form)
                                   && (irregularOf(form + QStringLiteral("та")) || irregularOf(form + QStringLiteral("те")));
                        };
                        const QSet<QString> kept = nounOwnForms[lemma];
                        own.erase(std::remove_if(own.begin(), own.end(),
                                                 [&](const QString &form) {
                                                     return !kept.contains(form) && !irregularPlural(form) && elsewhere(form);
                                                 }),
                                  own.end());
                        own.removeAll(lemma);
                        if (group.label == QStringLiteral("ед. ч.") && !own.isEmpty())
                            lead.append(own.join(QStringLiteral(", ")));
                        else if (group.label == QStringLiteral("мн. ч.") && !own.isEmpty())
                            lead.append(QStringLiteral("мн. ч. ") + own.first());
                    }
                    if (!lead.isEmpty())
                        collection.article(2, lemma).lead = Sense{QStringLiteral("форми"), lead.join(QStringLiteral("; "))};
                }
                // A form of a word the spelling dictionary lacks, reviewed (издържи
                // of издържа, not of издържам), goes to that word where it has a page.
                const auto ownedElsewhere = [&](const QString &form) {
                    const QString owner = formOwners.value(form);
                    if (owner.isEmpty() || owner == lemma)
                        return false;
                    if (lemmas.count(owner)) {
                        collection.removeForm(form, lemma);
                        collection.addForm(form, owner);
                    }
                    return true;
                };
                for (FormGroup group : groups) {
                    if (group.label.isEmpty() && groups.size() > 1) {
                        const qsizetype before = group.forms.size();
                        group.forms.erase(std::remove_if(group.forms.begin(), group.forms.end(),
                                                         [&](const QString &form) { return elsewhere(form) || ownedElsewhere(form); }),
                                          group.forms.end());
                        collection.counts.bulgarianOtherFormsMoved += before - group.forms.size();
                        collection.counts.bulgarianOtherForms += group.forms.size();
                        if (group.forms.isEmpty())
                            continue;
                    }
                    QStringList shown;
                    for (const QString &form : group.forms) {
                        const QString note = group.notes.value(form);
                        shown.append(note.isEmpty() ? form : form + QStringLiteral(" (") + note + QLatin1Char(')'));
                    }
                    // Forms no category fits: all of them when nothing was told.
                    const QString label = !group.label.isEmpty() ? group.label
                                          : groups.size() == 1  ? formsLabel
                                                                : QStringLiteral("други форми");
                    article.addSense(marker, Sense{label, shown.join(QStringLiteral(", "))});
                }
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
