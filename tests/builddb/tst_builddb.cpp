// lexmere-builddb on small sources of every format, written by the test: the
// database it makes is searched and paged through the engine.

#include "searchmodes.h"
#include "tools/bench/probe.h"

#include "page/wordpage.h"
#include "search/alternatives.h"
#include "search/search.h"
#include "search/spelling.h"
#include "store/dictionarystore.h"

#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <zlib.h>

namespace {

// Writes a non-negative value in the base-64 digits of a dictd index, most significant first and
// without padding. 300 is 4 * 64 + 44, so the loop prepends digit 44 ("s"), then digit 4 ("E"),
// and returns "Es".
QByteArray dictdNumber(qint64 value)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out;
    // The body runs before the test, so that 0 gives "A" and not an empty field: the first entry
    // of a text has offset 0.
    do {
        out.prepend(digits[value % 64]);
        value /= 64;
    } while (value > 0);
    return out;
}

// Encodes the letters А to я by their offset from U+0410 and passes anything else through as its
// low byte, which is right for ASCII. к, U+043A, becomes 0xC0 + 0x2A = 0xEA. A text with a stress
// mark or another letter outside those two ranges must not be given to it, as its high byte would
// be lost.
QByteArray cp1251(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0410 && u <= 0x044F)
            out.append(char(0xC0 + (u - 0x0410)));
        else
            out.append(char(u));
    }
    return out;
}

// Replaces whatever the file held and succeeds when the whole of data was accepted. The QFile
// flushes and closes as it goes out of scope, so the bytes are in place before the caller starts
// the build.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Compresses data into a gzip file. Offsets written into an index are counted in the uncompressed
// bytes, so callers work them out from data and never from the size of the file made here.
bool writeGzip(const QString &path, const QByteArray &data)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb9");
    if (!file)
        return false;
    const bool ok = gzwrite(file, data.constData(), unsigned(data.size())) == int(data.size());
    // gzclose stands first in the condition because it must run even after a short write: it
    // flushes the last block, frees the handle and may itself report the error.
    return gzclose(file) == Z_OK && ok;
}

// WordNet data and index lines for made-up nouns, offsets from 07000000 on.
QByteArray wordNetNouns(const QList<QByteArray> &words)
{
    // The offset of word i is 7000000 + i, filled to eight digits: word 12 gets 07000012.
    // wordNetIndex computes the same number on its own, so the two must be given the same list in
    // the same order, or the index lines point at other words' glosses.
    QByteArray out;
    for (qsizetype i = 0; i < words.size(); ++i)
        out += QByteArray::number(7000000 + i).rightJustified(8, '0') + " 06 n 01 " + words.at(i) + " 0 000 | a made-up thing  \n";
    return out;
}

QByteArray wordNetIndex(const QList<QByteArray> &words)
{
    // A line names one synset with no pointer symbols, one sense and no tagged uses, then the
    // offset that wordNetNouns gave the word at the same position.
    QByteArray out;
    for (qsizetype i = 0; i < words.size(); ++i)
        out += words.at(i) + " n 1 0 1 0 " + QByteArray::number(7000000 + i).rightJustified(8, '0') + "  \n";
    return out;
}

// The first hit of a search, or an empty hit.
SearchHit firstHit(const QString &text, int mode = 0)
{
    // searchWords reports through rows how many rows it read; that count is dropped here, and
    // tests that need it call searchWords themselves.
    int rows = 0;
    const QList<SearchHit> hits = searchWords(text, rows, mode);
    return hits.isEmpty() ? SearchHit() : hits.first();
}

// Builds the page that a click on the hit would open, by cutting the link's fixed beginning and
// passing on the id. sizeof counts the literal's closing zero byte, hence the - 1: 19 - 1 = 18
// characters are cut. A link shorter than that leaves an empty id.
QString pageOf(const SearchHit &hit)
{
    return WordPage::build(hit.link.mid(qsizetype(sizeof "lexmere://word?id=") - 1));
}

} // namespace

class TestBuildDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void summaryCountsMalformedLines();
    void firstHits_data();
    void firstHits();
    void modesKeepToTheirDictionaries_data();
    void modesKeepToTheirDictionaries();
    void oneOrderForEveryRow();
    void noLinkByCaseAlone();
    void shortPrefixListsTranslatedWordsFirst();
    void formsDoNotCrowdTheHits();
    void prunedIndexGivesTheSameRows();
    void pagesReadLikeADictionary_data();
    void pagesReadLikeADictionary();
    void formsGroupedByCategory_data();
    void formsGroupedByCategory();
    void transcriptions_data();
    void transcriptions();
    void phrasesHaveEveryWordOrNone();
    void pagesLeaveOut_data();
    void pagesLeaveOut();
    void contentReport_data();
    void contentReport();
    void suggestions_data();
    void suggestions();
    void otherReadings_data();
    void otherReadings();
    void meaningsSearch_data();
    void meaningsSearch();
    void sensesInTheLearnersOrder_data();
    void sensesInTheLearnersOrder();
    void bulgarianWordUnderItsPartOfSpeech();
    void headWordsWithoutMarkup();
    void homographsSplitByStress();
    void missingSourceNamesItsPackage_data();
    void missingSourceNamesItsPackage();
    void sameSourcesGiveSameBytes();

private:
    QStringList sourceArguments() const;
    QStringList words() const;
    // Gives the tool's exit code, or -1 when there is none to give. out and err may be null; they
    // are filled once the process has ended, whatever its exit code.
    int build(const QStringList &extra, const QString &output, QByteArray *out = nullptr, QByteArray *err = nullptr) const;

    // Holds the made-up sources and every database built from them. It is deleted with its
    // contents when the test object goes, after cleanupTestCase has closed the connection.
    QTemporaryDir m_dir;
    // The database from the unchanged sources. Slots expect the store to have this one open.
    QString m_database;
    // Standard output of the build of m_database, with its summary and content report; several
    // slots check figures in it rather than build again.
    QByteArray m_output;
};

QStringList TestBuildDb::sourceArguments() const
{
    const QString d = m_dir.path();
    return {"--own-entries", d + "/own-entries.txt", "--freedict", d + "/freedict",       "--computer-terms", d + "/computer-terms.dat",
            "--gcide", d + "/gcide",
            "--wordnet", d + "/wordnet",         "--english-words", d + "/english",
            "--hunspell", d + "/bg",             "--bulgarian-words", d + "/bulgarian",
            "--thesaurus", d + "/thesaurus.dat", "--cmudict", d + "/cmudict"};
}

// Runs the tool to its end with the shared sources. extra comes after the source options, and
// missingSourceNamesItsPackage depends on this order: it gives an option a second time and expects
// the later path to count.
int TestBuildDb::build(const QStringList &extra, const QString &output, QByteArray *out, QByteArray *err) const
{
    QProcess process;
    process.start(QStringLiteral(LEXMERE_BUILDDB), sourceArguments() + extra + QStringList{"--output", output});
    // False after two minutes and also when the program could not be started. In both cases out
    // and err stay as they were, and a process still running is killed as the QProcess is
    // destroyed.
    if (!process.waitForFinished(120000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    // A crash leaves an exit code without meaning, so it is reported as -1 and cannot pass for
    // success or for the exit code 1 of a missing source.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestBuildDb::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString d = m_dir.path();

    // FreeDict: a dictd index of base-64 offsets into the gzip-compressed text,
    // and one index line that points nowhere.
    QList<QByteArray> entries = {
        "cat //kat// //kæt// /[kʰæt]/ <n>\n1. ко́тка, котка\ndomestic species\n2. котара́к\nmale cat of some length beyond a qualifier\n",
        "go //ɡoʊ// <v>\nотивам, ходя\nto move through space\n",
        // A regional variant written with a length mark, which is no British reading.
        "book //buːk// //bʊk// <n>\nкни́га\ncollection of sheets of paper\n",
        // A British reading written with the American oʊ.
        "tomato //təˈmeɪ.toʊ// //təˈmɑː.toʊ// //ʈoˈmæʈo// /[tʰə̥ˈmɑːtʰəʊ]/ <n>\nдома́т\nred fruit\n",
        "read /ɹiːd/ <v>\nчета\nto look at and interpret letters\n",
        "goose /ɡuːs/ <n>\nгъ́ска\na grazing waterfowl\n",
        "going /ˈɡoʊɪŋ/ <n>\nхо́дене\nthe act of departing\n",
        "accent //-sənt// //ˈak.sənt// <n>\nударе́ние\nemphasis on a syllable\n",
        "bread //bɹeːd// //bɹɛd// <n>\nхляб\nbaked dough\n",
        "tawny //ˈtɑ-// //ˈtɔni// /[ˈtʰɔni]/ <adj>\nжълтеникавокафяв\nbrownish orange\n",
        "rear admiral /ɹˈiəɹ ˈadmɜːɹəl/ <n>\nконтраадмирал\nnaval rank\n",
        "Louis VIII <pn>\nЛуи Осми\nking of France\n",
        "Polish //ˈpoʊlɪʃ// //ˈpəʊlɪʃ// <adj>\nполски\nof Poland\n",
        // Labels in both of the source's spellings, and a second line repeating one.
        "awful /ˈɔːfəl/ <adv>\nужа́сно\ncolloquial: very, extremely\n",
        "balmy /ˈbɑːmi/ <adj>\n1. смахнат\n(slang) foolish\ncolloquial: crazy\n2. мек\nmild and pleasant\n",
        "boil /bɔɪl/ <v>\nваря\nmusic: to cook; music: in water\n",
        // Parts of speech the page has no marker for.
        "a penny saved is a penny earned <proverb>\nспестената стотинка\nthrift pays\n",
        "un- <prefix>\nне-\nnot\n",
        // One Bulgarian word from several English entries and senses, in the
        // alphabetical order of the English words, which is not the learner's.
        "benign /bɪˈnaɪn/ <adj>\nдобър\nkind, gentle\n",
        "building /ˈbɪldɪŋ/ <n>\nсгра́да, къща\nclosed structure with walls\n",
        "fine /faɪn/ <adj>\nхубав, добър\nacceptable\n",
        "good /ɡʊd/ <adj>\nдобъ́р, добър\nof high quality\n",
        "sound /saʊnd/ <adj>\nдобър\nUK, slang: good\n",
        "house /haʊs/ <n>\n1. дом, къща\nhome\n2. къ́ща\nhuman abode\n3. къща\ndynasty\n",
        // A label on one of a sense's explanations only, and a translation that
        // a later sense repeats with its stress mark.
        "air /ɛə/ <n>\n1. въ́здух, въздух 2.\nhistorical: one of the basic elements\n 3.\nmixture of gases\n2. а́рия\nmusic: a song\n",
        "sight /saɪt/ <n>\n1. изглед\nview\n2. и́зглед, гледка\nscene\n",
        // Wiki links left in a translation.
        "perimeter /pəˈɹɪmɪtə/ <n>\n[[външен|въ́ншна]] [[гра́ница]]\nouter [[limit|limits]] of an area\n",
        // Bulgarian stress: a pair with and without it, a mark on a consonant, both
        // marks for one stress, and homographs that FreeDict stresses alike.
        "April /ˈeɪpɹɪl/ <n>\nаприл, апри́л\nfourth month\n",
        "magazine //ˌmæɡəˈzin// <n>\nжурн́ал\nperiodical\n",
        "stir <v>\nбъ̀ркам\nto mix\n",
        "mix <v>\nбъ́ркам\nto combine\n",
        "car //kɑɹ// //kɑː// <n>\nко́ла\nmotor vehicle\n",
        "cola /ˈkoʊlə/ <n>\nко́ла\nsoft drink\n",
        "imam <n>\nи́мам\nMuslim leader\n",
        // Abbreviations, numerals, a name in another notation, a British reading.
        "CIA <pn>\nЦРУ\nintelligence agency\n",
        "US <pn>\nСАЩ\nUnited States\n",
        "NATO //ˈneɪ.toʊ// //ˈneɪ.təʊ// <pn>\nНАТО\nmilitary alliance\n",
        "II Kings <pn>\nВтора книга на царете\nbook of the Bible\n",
        "42 <numeral>\nзнак\nforty-two\n",
        "Berlin //ˈbɝ.lɪn// //bɜːˈlɪn// <pn>\nБерлин\ncapital of Germany\n",
        "walk //wɔːk// <v>\nвървя\nto move on the feet\n",
        // English / Bulgarian senses in the order of use: a grammar label is no
        // field or register, though a label too long for a qualifier is read; a
        // field label on WordNet's commonest sense; a preposition and an adverb
        // WordNet counts few times; senses in their origin's order (not sorted
        // by gloss) that name one WordNet sense alike.
        "come <v>\n1. свършвам\n(intransitive, often vulgar, slang) to achieve orgasm\n2. дойда\n(intransitive) to move nearer\n",
        "face <n>\n1. лице\n(anatomy) the front of the head\n2. фасада\nany outer surface\n",
        "after <adv>\nзад\nbehind\n",
        "after <preposition>\nслед\nlater than\n",
        "story <n>\n1. приказка\nthe tale, a narrative of an event\n2. разказ\nan account, a tale, a narrative of an event\n",
        // The reviewed first translation leads where no match would put it first.
        "give <v>\n1. поддавам\nto bend slightly under pressure\n2. давам\nto transfer possession\n",
        // An adjective glossed by its opposite names the sense WordNet opposes to it.
        "bad <adj>\n1. зъл\nwicked\n2. лош\nnot good\n",
        // A label that says which part of the meaning a sense is narrows nothing.
        "here <adv>\nтук\n(location) in this place\n",
        "herein <adv>\nтук\nin this\n",
        // The project's own sense of say leads; the source's say is then its less used one.
        "say <v>\nговоря\nto tell in words\n",
        "speak <v>\nговоря\nto talk aloud\n",
        "woman <n>\nжена\nadult female person\n",
        "mortal <n>\nчовек\na human being\n",
        // One translation for four explanations, written as the source numbers
        // senses without a translation of their own.
        "exist <v>\nсъществувам 2.\nhave being\n 3.\nbe present\n 4.\nlive\n 5.\nsurvive\n",
        // An English word WordNet glosses as an informal one.
        "guy <n>\nчовек\nmale, man\n",
        // The long form of с in a later sense, after the short one alone.
        "alongside <preposition>\n1. с\nbeside\n2. с, със\ntogether with\n",
        // Two senses that name WordNet's one sense of decade alike by their first
        // explanations; the second has another, closer one.
        "decade <n>\n1. десетилетие\npart of a working period at a job\n2. десетилетие\n"
        "period from one spring to a later spring\nperiod of ten years\n",
        // An English word whose sense shares no word with the other English words'
        // senses of a Bulgarian word: the English word's meaning, not the Bulgarian's.
        "instance <n>\nпът\nsingle occurrence\n",
        "road <n>\nпът\na way for travel\n",
        "way <n>\nпът\nroad, direction\n",
        // An English noun that gives a Bulgarian adjective.
        "green <n>\nзелен\ncolour\n",
        "green <adj>\nзелен\nhaving green as its colour\n",
        "verdant <adj>\nзелен\nlush\n",
        // A label that says what the English word is said of.
        "shapely <adj>\nкрасив\nof man: attractive\n",
        "sightly <adj>\nкрасив\npleasing to the eye\n",
    };
    // Enough words under one letter that a search of its short prefixes reads more
    // than the 100 rows it may return, in every mode.
    QList<QByteArray> manyWords;
    for (char a = 'a'; a <= 'g'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b)
            manyWords.append(QByteArray("b") + a + b);
    }
    for (const QByteArray &word : std::as_const(manyWords))
        entries.append(word + " <n>\nдума\na made-up word\n");
    // And as many that share their first seven characters, for the longest
    // pruned prefixes.
    for (char a = 'a'; a <= 'g'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b)
            entries.append(QByteArray("bookcas") + a + b + " <n>\nдума\na made-up word\n");
    }
    QByteArray dict;
    QByteArray index = "00databaseshort\tA\tB\n";
    for (const QByteArray &entry : entries) {
        const QByteArray word = entry.left(entry.indexOf(' '));
        index += word + '\t' + dictdNumber(dict.size()) + '\t' + dictdNumber(entry.size()) + '\n';
        dict += entry;
    }
    index += "broken\tline\n";
    QVERIFY(writeGzip(d + "/freedict.dict.dz", dict));
    QVERIFY(writeFile(d + "/freedict.index", index));
    // The project's own sense of a word FreeDict lacks, and one that leads an entry FreeDict has.
    QVERIFY(writeFile(d + "/own-entries.txt", "# comment\nby\tpreposition\tчрез\tby means of\ngo\tv\tвървя́\tto walk\n"
                                                  "say\tv\tка́звам\tto state\n"));

    // Computer terms: CP1251, NUL-separated records after a header.
    // Field labels before a translation and before a sense number, and a term
    // the source numbers like a sense.
    QVERIFY(writeFile(d + "/computer-terms.dat",
                      QByteArray("\0", 1) + cp1251("access\n(n)\nдостъп; access control контрол на достъпа")
                          + QByteArray("\0", 1) + cp1251("cat\n(v)\nизвеждам файл")
                          + QByteArray("\0", 1) + cp1251("menu\n(n)\nГПИ меню; main menu главно меню")
                          + QByteArray("\0", 1) + cp1251("query\n(n)\nБД заявка\n(v) ГПИ 1. питам\n2. тип. мат. разпитвам")
                          + QByteArray("\0", 1)
                          + cp1251("design 1.\n(n)\nпроект; design 1. document проектен документ\n2. n дизайн")));

    // WordNet: nouns, verbs and adjectives with their labels (domain, usage,
    // region; for the whole synset or one of its words), relations (antonyms,
    // hypernyms, instances, "see also", one to another sense of the same word), a
    // gloss that names its own domain and one whose quotes do not pair up; exception
    // lists for the irregular forms.
    QVERIFY(QDir(d).mkpath("wordnet"));
    const QString wn = d + "/wordnet/";
    QVERIFY(writeFile(wn + "data.noun",
                      "  1 This software and database is being provided to you\n"
                      "02121620 05 n 02 cat 0 true_cat 0 001 @ 02120997 n 0000 | feline mammal usually having thick soft fur; \"domestic cats\"  \n"
                      "02120997 05 n 02 feline 0 felid 0 000 | any of various lithe-bodied roundheaded fissiped mammals  \n"
                      "09900153 18 n 01 cat 0 003 ;u 07000001 n 0000 ;r 08000001 n 0000 ;c 06000001 n 0000 | "
                      "an informal term for a youth or man  \n"
                      "01855672 05 n 01 goose 0 000 | web-footed long-necked typically gregarious migratory aquatic birds  \n"
                      "04379964 06 n 02 table_tennis 0 Ping-Pong 0 001 ;u 07000002 n 0200 | a game played on a table  \n"
                      "03000001 06 n 01 bishop 0 001 ;c 06000002 n 0000 | (chess) a piece that can be moved diagonally  \n"
                      "08900001 15 n 01 Paris 0 001 @i 08000002 n 0000 | the capital of France  \n"
                      "13650045 23 n 01 in 0 000 | a unit of length equal to one twelfth of a foot  \n"
                      "07000001 10 n 02 slang 0 cant 0 000 | informal language  \n"
                      "07000002 10 n 01 trademark 0 000 | a name of a product  \n"
                      "06000001 10 n 04 African_American_Vernacular_English 0 AAVE 0 Ebonics 0 Black_English 0 000 | "
                      "a nonstandard form of American English  \n"
                      "06000002 04 n 01 chess 0 001 -c 03000001 n 0000 | a board game for two players  \n"
                      "08000001 15 n 02 United_Kingdom 0 UK 0 000 | a monarchy in northwestern Europe  \n"
                      "08000002 15 n 01 national_capital 0 000 | the capital city of a nation  \n"
                      "06666666 27 n 01 HA 0 000 | a symbol written in capitals  \n"
                      // Only in the English Dictionary, under the letter of the many words.
                      "05500001 06 n 01 b 0 000 | a made-up letter  \n"
                      "05500002 06 n 01 baaa 0 000 | a made-up word that only the English Dictionary has  \n"
                      // Every other pointer type: ten kinds (the made-up words), parts, a lexical
                      // pointer to the same word as a verb, and one from the second of two
                      // members that differ only by case.
                      "03100001 06 n 01 vehicle 0 013 ~ 07000003 n 0000 ~ 07000004 n 0000 ~ 07000005 n 0000 "
                      "~ 07000006 n 0000 ~ 07000007 n 0000 ~ 07000008 n 0000 ~ 07000009 n 0000 ~ 07000010 n 0000 "
                      "~ 07000011 n 0000 ~ 07000012 n 0000 %p 03100002 n 0000 + 01900001 v 0101 + 01900002 v 0101 "
                      "| a conveyance  \n"
                      "03100002 06 n 01 wheel 0 001 #p 03100001 n 0000 | a round part  \n"
                      "03100003 17 n 02 Earth 0 earth 0 001 + 03100002 n 0201 | the planet  \n"
                      "04500001 08 n 01 face 0 000 | the front of the human head  \n"
                      "04500002 25 n 01 face 0 000 | the most prominent surface of an object  \n"
                      "04500003 10 n 03 story 0 tale 0 account 0 000 | a message that tells the particulars of an event; a narrative  \n"
                      "07000013 10 n 01 combining_form 0 000 | a bound form used only in compounds  \n"
                      "02200001 05 n 01 fly 0 000 | two-winged insects  \n"
                      "15204983 28 n 02 decade 0 decennium 0 000 | the period of ten years  \n"
                      "10153414 18 n 01 guy 0 000 | an informal term for a youth or man  \n"
                      + wordNetNouns(manyWords) + "bad line\n"));
    QVERIFY(writeFile(wn + "index.noun",
                      "cat n 2 0 2 0 02121620 09900153  \ngoose n 1 0 1 0 01855672  \ntrue_cat n 1 0 1 0 02121620  \n"
                      "feline n 1 0 1 0 02120997  \nfelid n 1 0 1 0 02120997  \ntable_tennis n 1 0 1 0 04379964  \n"
                      "ping-pong n 1 0 1 0 04379964  \nbishop n 1 0 1 0 03000001  \nparis n 1 0 1 0 08900001  \n"
                      "in n 1 0 1 0 13650045  \nha n 1 0 1 0 06666666  \nb n 1 0 1 0 05500001  \n"
                      "baaa n 1 0 1 0 05500002  \n"
                      "chess n 1 0 1 0 06000002  \nvehicle n 1 0 1 0 03100001  \nwheel n 1 0 1 0 03100002  \nearth n 1 0 1 0 03100003  \n"
                      "face n 2 0 2 0 04500001 04500002  \nstory n 1 0 1 0 04500003  \n"
                      "combining_form n 1 0 1 0 07000013  \nfly n 1 0 1 0 02200001  \ndecade n 1 0 1 0 15204983  \n"
                      "guy n 1 0 1 0 10153414  \n"
                      + wordNetIndex(manyWords)));
    // How often the tagged texts use each English word.
    QVERIFY(writeFile(wn + "cntlist.rev", "good%3:00:01:: 1 300\ngood%1:07:00:: 2 20\nfine%3:00:01:: 1 0\nsound%3:00:00:: 1 900\n"
                                          "after%4:02:00:: 1 5\nsay%2:32:00:: 1 100\nspeak%2:32:00:: 1 10\nfly%2:38:00:: 1 50\n"));
    QVERIFY(writeFile(wn + "data.verb",
                      "01835496 38 v 01 go 0 000 00 | change location; move; \"go home\"  \n"
                      "01926311 38 v 02 go 0 run 0 002 @ 01835496 v 0000 $ 01835496 v 0000 01 + 02 00 | move fast; \"run home\"; he ran off\"  \n"
                      "02653996 42 v 01 encamp 0 000 00 | live in or as if in a tent  \n"
                      "01900001 38 v 01 drive 0 004 + 03100001 n 0101 $ 01835496 v 0000 * 02653996 v 0000 "
                      "> 01835496 v 0000 02 + 08 00 + 09 01 | operate a vehicle  \n"
                      "01900002 38 v 01 vehicle 0 001 + 03100001 n 0101 00 | carry in a vehicle  \n"
                      "01900003 30 v 01 can 0 000 00 | preserve in a can  \n"
                      "02100001 32 v 01 say 0 000 00 | express in words; tell  \n"
                      "02100002 32 v 01 say 0 000 00 | recite a poem  \n"
                      "02100003 32 v 01 speak 0 000 00 | talk aloud  \n"
                      "01940001 38 v 01 fly 0 000 00 | travel through the air  \n"
                      "01500001 35 v 01 put 0 000 00 | place somewhere  \n"
                      "01500002 35 v 01 wet 0 000 00 | cause to become wet  \n"));
    QVERIFY(writeFile(wn + "index.verb",
                      "encamp v 1 0 1 0 02653996  \ngo v 2 0 2 5 01835496 01926311  \nrun v 1 0 1 0 01926311  \n"
                      "drive v 1 0 1 0 01900001  \nvehicle v 1 0 1 0 01900002  \ncan v 1 0 1 0 01900003  \n"
                      "say v 2 0 2 0 02100001 02100002  \nspeak v 1 0 1 0 02100003  \n"
                      "fly v 1 0 1 0 01940001  \nput v 1 0 1 0 01500001  \nwet v 1 0 1 0 01500002  \n"));
    QVERIFY(writeFile(wn + "data.adj",
                      "01123148 00 a 01 good 0 002 ! 01125429 a 0101 ^ 01129977 a 0101 | having desirable qualities  \n"
                      "01125429 00 a 01 bad 0 001 ! 01123148 a 0101 | having undesirable qualities  \n"
                      "01129977 00 a 01 virtuous 0 000 | morally excellent  \n"
                      "01200001 00 s 01 galore(ip) 0 002 & 01123148 a 0000 \\ 03100001 n 0101 | in great numbers  \n"));
    QVERIFY(writeFile(wn + "index.adj", "good a 1 0 1 0 01123148  \nbad a 1 0 1 0 01125429  \nvirtuous a 1 0 1 0 01129977  \n"
                                          "galore a 1 0 1 0 01200001  \n"));
    QVERIFY(writeFile(wn + "data.adv", "00100001 02 r 01 well 0 002 \\ 01123148 a 0101 ;u 07000013 n 0000 | (often used as a combining form) in a good way  \n"
                                         "00100002 02 r 01 after 0 000 | behind, afterwards  \n"));
    QVERIFY(writeFile(wn + "index.adv", "well r 1 0 1 0 00100001  \nafter r 1 0 1 0 00100002  \n"));
    for (const char *pos : {"adj", "adv"})
        QVERIFY(writeFile(wn + pos + ".exc", ""));
    // In the lists' alphabetical order; the page puts the past participle last.
    // They leave out a form that is the head word itself (run's participle).
    QVERIFY(writeFile(wn + "verb.exc", "flew fly\nflown fly\ngone go\nputting put\nran run\nrunning run\nwent go\nwetted wet\nwetting wet\n"));
    QVERIFY(writeFile(wn + "noun.exc", "flies fly\ngeese goose\n"));
    QVERIFY(writeFile(d + "/english", "cat\ncats\ngoes\ngoing\nhas\nCat's\n" + manyWords.join("s\n") + "s\n"));

    // GCIDE (dictd): the common words WordNet lacks (the, of, she; she's entry is
    // also listed under her, before it) and a part of speech it lacks for one it has
    // (in); an obsolete entry, a part of speech WordNet has (go), notes, citations,
    // phrases, source marks, an unbalanced quote, and an index line that points nowhere.
    const QList<QPair<QByteArray, QByteArray>> gcideEntries = {
        {"The", "The \\The\\ ([th][=e]), v. i.\n   See {Thee}. [Obs.] --Chaucer.\n   [1913 Webster]\n\n"},
        {"The", "The \\The\\ ([th][=e], when emphatic), definite article. [AS. [eth][=e], a later\n"
                "   form.]\n   A word placed before nouns to limit or individualize their\n   meaning.\n   [1913 Webster]\n\n"
                "   Note: The was originally a demonstrative pronoun.\n         [1913 Webster]\n\n"},
        {"Of", "Of \\Of\\ ([o^]v), prep. [AS. of of, from, off; akin to D. & OS.\n   af.]\n"
               "   1. Denoting that from which anything proceeds; as, he is of\n      a race of kings.\n      [1913 Webster]\n\n"
               "            That holy thing which shall be born of thee.\n                                  --Luke i. 35.\n"
               "      [1913 Webster]\n\n"
               "   2. (Law) Denoting possession; as, the power of {the king}. \"Poor of\n      spirit.\" --Macaulay.\n"
               "      [1913 Webster]\n\n   3. Denoting passage from one state to another. [Obs.]\n      [1913 Webster]\n\n"
               "   {Of late}, recently; in time not long past.\n\n"},
        {"Her", "She \\She\\, pron. [sing. nom. {She}; poss. {Her}.]\n   1. This or that female; \"the woman understood.\n"
                "      [1913 Webster]\n\n   2. A woman; a female. [R.]\n\n"},
        {"In", "In \\In\\, prep. [AS. in.]\n   Within; inside of.\n   [1913 Webster]\n\n"},
        {"Go", "Go \\Go\\, v. i. [imp. {Went}.]\n   1. To pass from one place to another.\n\n"},
        // The head lines of verbs whose past or participle is the head word itself.
        {"Run", "Run \\Run\\ (r[u^]n), v. i. [imp. {Ran} (r[a^]n) or {Run}; p. p.\n   {Run}; p. pr. & vb. n. {Running}.]\n"
                "   1. To move swiftly.\n\n"},
        {"Put", "Put \\Put\\, v. t. [imp. & p. p. {Put}; p. pr. & vb. n.\n   {Putting}.]\n   1. To place.\n\n"},
        // Wetted, which the lists give, is GCIDE's rarer past and participle.
        {"Wet", "Wet \\Wet\\, v. t. [imp. & p. p. {Wet} (rarely {Wetted}); p. pr. &\n   vb. n. {Wetting}.]\n   To moisten.\n\n"},
        // The modal verb beside WordNet's, a conjunction among a preposition's
        // senses, a usage note, an obsolete sense and an archaic part of speech,
        // and the article an, which is not among the common words.
        {"Can", "Can \\Can\\, v. t. & i.\n   1. To know; to understand. [Obs.]\n\n   3. To be able; -- followed by an infinitive.\n\n"},
        {"But", "But \\But\\, prep., adv. & conj.\n   1. Except; besides; save.\n\n   2. On the contrary; however.\n\n"},
        {"Other", "Other \\Oth\"er\\, pron. & a.\n\n   Usage: [Formerly other was used both as singular and plural.]\n"
                  "   1. Different from that which has been specified.\n\n"},
        {"While", "While \\While\\, prep.\n   Until; till. [Obs. or Prov. Eng. & Scot.]\n\n"},
        {"While", "While \\While\\, conj.\n   During the time that.\n\n"},
        {"Whether", "Whether \\Wheth\"er\\, pron.\n   Which (of two). [Archaic]\n\n"},
        {"Whether", "Whether \\Wheth\"er\\, conj.\n   In case; if.\n\n"},
        {"An", "An \\An\\ ([a^]n). [AS. an one.]\n   This word is properly an adjective, but is commonly called\n"
               "   the indefinite article.\n\n"},
    };
    QByteArray gcideText;
    QByteArray gcideIndex = "00-database-info\tA\tB\n";
    for (const auto &[key, entry] : gcideEntries) {
        gcideIndex += key + '\t' + dictdNumber(gcideText.size()) + '\t' + dictdNumber(entry.size()) + '\n';
        if (key == "Her")
            gcideIndex += "She\t" + dictdNumber(gcideText.size()) + '\t' + dictdNumber(entry.size()) + '\n';
        gcideText += entry;
    }
    gcideIndex += "the\tBAAAAA\tB\n";
    QVERIFY(writeGzip(d + "/gcide.dict.dz", gcideText));
    QVERIFY(writeFile(d + "/gcide.index", gcideIndex));

    // Hunspell: noun, adjective and verb classes, the lemmas, and the full word
    // list. The verb's -ения fits no category.
    QByteArray verbRules;
    const char *const verbEndings[] = {"еш", "е", "ем", "ете", "ат", "ох", "охме", "охте", "оха", "ях", "еше", "яхме",
                                       "яхте", "яха", "ял", "яла", "яло", "ели", "и", "ейки", "ения"};
    for (const char *ending : verbEndings)
        verbRules += QByteArray("SFX U а ") + ending + " а\n";
    QVERIFY(writeFile(d + "/bg.aff", "SET UTF-8\n\nSFX K Y 3\nSFX K а ата .\nSFX K а и .\nSFX K а ите .\n\n"
                                     "SFX D Y 4\nSFX D 0 а .\nSFX D 0 ове .\nSFX D 0 овете .\nSFX D 0 ът .\n\n"
                                     "SFX A Y 8\nSFX A 0 а .\nSFX A 0 ата .\nSFX A 0 и .\nSFX A 0 ите .\n"
                                     "SFX A 0 ия .\nSFX A 0 ият .\nSFX A 0 о .\nSFX A 0 ото .\n\n"
                                     "SFX O Y 3\nSFX O е ето .\nSFX O е ия .\nSFX O е ията .\n\n"
                                     "SFX C Y 4\nSFX C 0 ът .\nSFX C 0 а .\nSFX C к ци к\nSFX C к ците к\n\n"
                                     "SFX G Y 5\nSFX G ъм мът ъм\nSFX G ъм ма ъм\nSFX G 0 а .\nSFX G ъм ми ъм\n"
                                     "SFX G ъм мите ъм\n\n"
                                     "SFX N Y 4\nSFX N 0 то .\nSFX N о а о\nSFX N о ата о\nSFX N о ате о\n\n"
                                     "SFX V Y 7\nSFX V ям ядеш ям\nSFX V ям яде ям\nSFX V ям ядем ям\nSFX V ям ядете ям\n"
                                     "SFX V ям ядат ям\nSFX V ям яж ям\nSFX V ям яжте ям\n\n"
                                     "SFX W Y 13\nSFX W а еш а\nSFX W а е а\nSFX W а ем а\nSFX W а ете а\nSFX W а ат а\n"
                                     "SFX W а иш а\nSFX W а и а\nSFX W а им а\nSFX W а ите а\n"
                                     "SFX W а ящ а\nSFX W а яща а\nSFX W а ящо а\nSFX W а ещи а\n\n"
                                     "SFX T Y 1\nSFX T ета ел ета\n\n"
                                     "SFX S Y 2\nSFX S ам а ам\nSFX S ам ате ам\n\n"
                                     "SFX Q Y 8\nSFX Q а еш а\nSFX Q а е а\nSFX Q а ат а\nSFX Q а ата а\nSFX Q а ати а\n"
                                     "SFX Q а ато а\nSFX Q а и а\nSFX Q а ете а\n\n"
                                     "SFX P Y 2\nSFX P я и я\nSFX P я ите я\n\n"
                                     "SFX R Y 1\nSFX R ия и ия\n\n"
                                     "SFX L Y 3\nSFX L о а о\nSFX L о ото о\nSFX L о ата о\n\n"
                                     "SFX U Y " + QByteArray::number(std::size(verbEndings)) + "\n" + verbRules));
    // баба and бабата are lemmas without affixes: бабата becomes a form of баба.
    // четения is a form of чета to hunspell, and of the verbal noun четене too: it is четене's.
    // The spelling dictionary lists a participle's and a pronoun's forms one by
    // one, each a lemma: the masculine definite взелия is взел's, not взела's
    // (нейния неин's, умрелия умрял's), and умрели is a plural.
    // шовинизъм keeps its ъ in one short form; буйство's plural takes -та; изям
    // builds its present on -д; дера's participle has е before -и, and the word
    // list gives it a second present (дериш).
    QByteArray lemmas = "книга/K\nстол/D\nнов/A\nзелен/A\nчета/U\nи\nбаба\nбабата\nчетене/O\nшовинизъм/G\nбуйство/N\n"
                        "изям/V\nдера/W\n";
    const QByteArray oneByOne = "взел\nвзела\nвзелата\nвзели\nвзелите\nвзелия\nвзелият\nвзело\nвзелото\n"
                                "неин\nнейна\nнейната\nнейни\nнейните\nнейния\nнейният\n"
                                "умрял\nумрели\nумрелите\nумрелия\nумрелият\n"
                                "пресен\nпресни\nпресните\nпресния\nпресният\n"
                                "дорасъл\nдорасла\nдораслата\nдорасли\nдораслите\nдораслия\nдораслият\n";
    // A participle's paradigm listed form by form, on a stem that is also a
    // word (взе, the aorist): взето is взет's neuter, not взе with an article.
    // The -и adjective кочи beside the noun коч; мелят is меля's present, not
    // the participle мел (of мета) with an article; бързате is бързам's only;
    // the count form дена; жена, a verb to the spelling dictionary and a noun
    // to the translations, whose plural is also женя's; било, a noun of its own
    // and съм's participle; трите, no form of три (трия's aorist); двувърха, a
    // paradigm without its masculine.
    const QByteArray families = "взе\nвзет\nвзета\nвзетата\nвзети\nвзетите\nвзетия\nвзетият\nвзето\nвзетото\n"
                                "кочи\nкочия\nкочият\nкочата\nкоче\nкочето\nкочите\n"
                                "меля\nмелят\nмелиш\nден\nдена\nденя\nденят\nдни\nдните\nжено\n"
                                "съм\nбил\nбили\nтрите\n"
                                "двувърха\nдвувърхата\nдвувърхи\nдвувърхите\nдвувърхия\nдвувърхият\nдвувърхо\nдвувърхото\n";
    lemmas += oneByOne + families + "коч/D\nмета/T\nбърз/A\nбързам/S\nжена/Q\nженя/P\nбило/L\nтрия/R\n"
              "човек/C\nхор/D\nхоро/L\n";
    QByteArray bulgarian = "и\nкнига\nкнигата\nкниги\nкнигите\nбаба\nбабата\nстол\nстола\nстолове\nстоловете\nстолът\n"
                           "нов\nнова\nновата\nнови\nновите\nновия\nновият\nново\nновото\nчета\n"
                           "зелен\nзелена\nзелената\nзелени\nзелените\nзеления\nзеленият\nзелено\nзеленото\n"
                           "четене\nчетенето\nчетенията\nшовинизъм\nшовинизмът\nшовинизма\nшовинизъма\n"
                           "шовинизми\nшовинизмите\nбуйство\nбуйството\nбуйства\nбуйствата\nбуйствате\n"
                           "изям\nизядеш\nизяде\nизядем\nизядете\nизядат\nизяж\nизяжте\n"
                           "дера\nдереш\nдере\nдерем\nдерете\nдерат\nдериш\nдери\nдерим\nдерите\nдерящ\nдеряща\nдерящо\nдерещи\n"
                           "коч\nкоча\nкочът\nкочове\nкочовете\nмета\nмел\nбърз\nбърза\nбързата\nбързи\nбързите\n"
                           "бързия\nбързият\nбързо\nбързото\nбързам\nбързате\nжена\nженеш\nжене\nженат\nжената\n"
                           "женати\nженато\nжени\nженете\nжените\nженя\nбило\nбилото\nбила\nтрия\nтри\n"
                           "човек\nчовекът\nчовека\nчовеци\nчовеците\nхора\nхората\nхор\nхорът\nхорове\nхоровете\n"
                           "хоро\nхорото\n" + oneByOne + families;
    for (const char *ending : verbEndings)
        bulgarian += QByteArray("чет") + ending + "\n";
    for (const char *first : {"а", "е", "и", "о", "у"}) {
        for (const char *second : {"б", "в", "г", "д", "ж", "з", "к", "л", "м", "н", "п", "р", "с", "т", "ф", "х", "ц", "ч", "ш"}) {
            const QByteArray stem = QByteArray("б") + first + second;
            lemmas += stem + "а/K\n";
            bulgarian += stem + "а\n" + stem + "ата\n" + stem + "и\n" + stem + "ите\n";
        }
    }
    QVERIFY(writeFile(d + "/bg.dic", QByteArray::number(lemmas.count('\n')) + "\n" + lemmas));
    QVERIFY(writeFile(d + "/bulgarian", bulgarian));
    QVERIFY(writeFile(d + "/thesaurus.dat", "UTF-8\nкнига|2\n(същ.)|том|съчинение\n(същ.)|тефтер\n"
                                            "чета|1\n(гл.)|прочитам\nжена|1\n(същ.)|съпруга\n"
                                            "not a record\n"));

    // CMUdict as the festival lexicon writes it: syllables, each stressed (1) or
    // not (0), and one entry per part of speech where the pronunciations differ.
    QVERIFY(writeFile(d + "/cmudict", "MNCL\n"
                                      "(\"accent\" n (((ae k) 1) ((s eh n t) 0)))\n"
                                      "(\"accent\" v (((ae k) 0) ((s eh n t) 1)))\n"
                                      "(\"admiral\" nil (((ae d) 1) ((m er) 0) ((ax l) 0)))\n"
                                      "(\"cat\" nil (((k ae t) 1)))\n"
                                      "(\"louis\" nil (((l uw) 1) ((ih s) 0)))\n"
                                      "(\"polish\" v (((p aa) 1) ((l ih sh) 0)))\n"
                                      "(\"rear\" nil (((r ih r) 1)))\n"
                                      "(\"berlin\" nil (((b er) 0) ((l ih n) 1)))\n"
                                      "(\"cia\" nil (((s iy) 1) ((ax) 0)))\n"
                                      "(\"forty\" nil (((f ao r) 1) ((t iy) 0)))\n"
                                      "(\"kings\" nil (((k ih ng z) 1)))\n"
                                      "(\"nato\" nil (((n ey) 1) ((t ow) 0)))\n"
                                      "(\"second\" nil (((s eh) 1) ((k ax n d) 0)))\n"
                                      "(\"tomato\" nil (((t ax) 0) ((m ey) 1) ((t ow) 1)))\n"
                                      "(\"two\" nil (((t uw) 1)))\n"
                                      "(\"us\" nil (((ah s) 1)))\n"
                                      "(\"walk\" nil (((w ao k) 1)))\n"
                                      "not a lexicon entry\n"));

    m_database = d + "/content-all.db";
    QByteArray err;
    QCOMPARE(build({}, m_database, &m_output, &err), 0);
    QVERIFY2(err.isEmpty(), err.constData());
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(m_database).constData()));
}

void TestBuildDb::cleanupTestCase()
{
    // The connection is closed while the directory still exists, as m_dir is removed later, with
    // the test object.
    DictionaryStore::closeDatabase();
}

void TestBuildDb::summaryCountsMalformedLines()
{
    // The index lines that point nowhere (FreeDict, GCIDE), the bad WordNet data
    // line, the thesaurus line that is no record and the lexicon line that is no
    // entry: counted, skipped, reported.
    QVERIFY2(m_output.contains("Malformed lines skipped: 5"), m_output.constData());
    QVERIFY(m_output.contains("[8/8]"));
    QVERIFY(m_output.contains("5 English Dictionary"));
}

void TestBuildDb::firstHits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("dictionary");
    QTest::addColumn<QString>("pageText");

    QTest::newRow("exact English") << "cat" << 0 << "cat" << 1 << "ко́тка";
    QTest::newRow("English only") << "cat" << 1 << "cat" << 5 << "feline mammal";
    // A form that no other head word begins with is a token of its base's row.
    QTest::newRow("irregular verb") << "went" << 1 << "go" << 5 << "change location";
    QTest::newRow("irregular plural") << "geese" << 0 << "goose" << 1 << "гъ́ска";
    QTest::newRow("regular plural") << "cats" << 1 << "cat" << 5 << "feline mammal";
    QTest::newRow("regular verb form") << "goes" << 1 << "go" << 5 << "change location";
    // A form with entries of its own shows them first.
    QTest::newRow("form with its own entry") << "going" << 0 << "going" << 1 << "хо́дене";
    QTest::newRow("Bulgarian head word") << "котка" << 0 << "котка" << 2 << "domestic species";
    QTest::newRow("stress marks dropped") << "котарак" << 2 << "котарак" << 2 << "cat";
    QTest::newRow("computer term") << "достъп" << 2 << "достъп" << 2 << "access";
    QTest::newRow("Bulgarian lemma") << "книга" << 2 << "книга" << 2 << "book";
    QTest::newRow("Bulgarian noun form") << "книгите" << 2 << "книга" << 2 << "book";
    QTest::newRow("Bulgarian past form") << "четях" << 2 << "чета" << 2 << "read";
    QTest::newRow("Bulgarian present form") << "четеш" << 2 << "чета" << 2 << "read";
    // A lemma of the spelling dictionary that is a definite form has no page of its own.
    QTest::newRow("lemma that is a form") << "бабата" << 2 << "баба" << 3 << "бабата";
    // A masculine definite form leads to the masculine word's page, whichever lemma listed it.
    QTest::newRow("participle's definite form") << "взелият" << 2 << "взел" << 3 << "взелият";
    QTest::newRow("pronoun's definite form") << "нейния" << 2 << "неин" << 3 << "нейния";
    QTest::newRow("definite form, я for е") << "умрелия" << 2 << "умрял" << 3 << "умрелия";
    // The other forms of such a paradigm lead there too.
    QTest::newRow("participle's feminine") << "взелата" << 2 << "взел" << 3 << "взела, взелата";
    QTest::newRow("pronoun's feminine") << "нейна" << 2 << "неин" << 3 << "нейна, нейната";
    QTest::newRow("plural lemma") << "умрели" << 2 << "умрял" << 3 << "умрели, умрелите";
    QTest::newRow("feminine of a masculine with ъ") << "дорасла" << 2 << "дорасъл" << 3 << "дорасла, дораслата";
    QTest::newRow("neuter, not an article on a shorter word") << "взетото" << 2 << "взет" << 3 << "взето, взетото";
    QTest::newRow("present in -я, not an article") << "мелят" << 2 << "меля" << 3 << "меля, мелят";
    QTest::newRow("count form") << "дена" << 2 << "ден" << 3 << "(бройна форма) </span>дена";
    QTest::newRow("prefix") << "кни" << 0 << "книга" << 2 << "book";
    QTest::newRow("multi-word head word") << "true c" << 0 << "true cat" << 5 << "feline mammal";
    // Both sort after the words with a translation; more than a hundred rows of
    // those begin with the letter, so it sorts among them.
    QTest::newRow("word only in English") << "baaa" << 0 << "baaa" << 5 << "only the English Dictionary";
    QTest::newRow("letter only in English") << "b" << 0 << "b" << 5 << "a made-up letter";
}

void TestBuildDb::firstHits()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, word);
    QFETCH(int, dictionary);
    QFETCH(QString, pageText);
    // Checking the word and dictionary before the page separates a wrong order of hits from a
    // wrong page text. A search without hits gives an empty word and fails at the first of these
    // comparisons.
    const SearchHit hit = firstHit(text, mode);
    QCOMPARE(hit.word, word);
    QCOMPARE(hit.dictionaryId, dictionary);
    const QString page = pageOf(hit);
    QVERIFY2(page.contains(pageText), qPrintable(page));
}

void TestBuildDb::modesKeepToTheirDictionaries_data()
{
    // Whether each mode finds rows in the built fixture: English, Bulgarian-related.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("bulgarian");
    QTest::newRow("c") << "c" << true << true;
    QTest::newRow("cat") << "cat" << true << true;
    QTest::newRow("к") << "к" << false << true;
    QTest::newRow("ч") << "ч" << false << true;
    QTest::newRow("g") << "g" << true << true;
}

void TestBuildDb::modesKeepToTheirDictionaries()
{
    QFETCH(QString, text);
    QFETCH(bool, english);
    QFETCH(bool, bulgarian);
    SearchModes::checkKeepToTheirDictionaries(text, english, bulgarian);
}

void TestBuildDb::oneOrderForEveryRow()
{
    // Head words and form rows together in the order of their case-folded text
    // without stress marks, within each first letter those with an entry in
    // dictionaries 1 to 4 first; a split homograph's stressed spellings before
    // the other rows of its text.
    const auto fold = [](const QString &word) {
        return QString(word).remove(QChar(0x0301)).remove(QChar(0x0300)).toCaseFolded();
    };
    const auto stressed = [](const QString &word) { return word.contains(QChar(0x0301)); };
    sqlite3 *db = DictionaryStore::connection();
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db,
                                "SELECT word, _id = inflection_of, EXISTS(SELECT 1 FROM links WHERE "
                                "(links.word_id = words._id OR links.word_id = words.inflection_of) "
                                "AND links.dictionary_id <> 5) FROM words ORDER BY _id",
                                -1, &stmt, nullptr),
             SQLITE_OK);
    QStringList words;
    QStringList formRows;
    QSet<QString> early;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        words.append(DictionaryStore::columnText(stmt, 0));
        if (!sqlite3_column_int(stmt, 1))
            formRows.append(words.last());
        if (sqlite3_column_int(stmt, 2))
            early.insert(fold(words.last()));
    }
    sqlite3_finalize(stmt);
    QVERIFY(!early.contains(QStringLiteral("b")));
    early.insert(QStringLiteral("b"));
    QStringList sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString &a, const QString &b) {
        const QString x = fold(a);
        const QString y = fold(b);
        if (x.left(1) != y.left(1))
            return x < y;
        if (early.contains(x) != early.contains(y))
            return early.contains(x);
        if (x != y)
            return x < y;
        if (stressed(a) != stressed(b))
            return stressed(a);
        return !stressed(a) && a < b;
    });
    QCOMPARE(words, sorted);
    // Rows only for forms that other head words begin with or that have entries of their own.
    QVERIFY2(formRows.contains(QStringLiteral("going")), qPrintable(formRows.join(' ')));
    for (const char *token : {"went", "geese", "cats", "книгите", "четях", "четеш", "бабата"})
        QVERIFY2(!formRows.contains(QString::fromUtf8(token)), token);
}

void TestBuildDb::noLinkByCaseAlone()
{
    // "has" would be a plural of the lemma "ha", which WordNet writes only as HA.
    int rows = 0;
    QVERIFY(searchWords(QStringLiteral("has"), rows, 0).isEmpty());
    // The word itself stays findable in lower case and is shown as its source writes it. The rule
    // concerns forms derived from it, not searches for it.
    QCOMPARE(firstHit(QStringLiteral("ha")).word, QStringLiteral("HA"));
}

void TestBuildDb::shortPrefixListsTranslatedWordsFirst()
{
    // The hundred rows of "b" are taken from the words with a translation; in
    // alphabetical order "baaa" would have been the third word.
    int rows = 0;
    QStringList words;
    for (const SearchHit &hit : searchWords(QStringLiteral("b"), rows, 0))
        words.append(hit.word);
    // 100 is the most rows that a search returns. Reaching it shows that the list was really cut,
    // without which the absence of "baaa" would need another reason.
    QCOMPARE(rows, 100);
    QVERIFY2(words.contains(QStringLiteral("baa")) && !words.contains(QStringLiteral("baaa")), qPrintable(words.join(' ')));
}

void TestBuildDb::formsDoNotCrowdTheHits()
{
    // The verb's forms are tokens of its row: "чет" lists чета once in each of
    // its three dictionaries, and the verbal noun четене, a head word of its
    // own. чете, which четене begins with, keeps a row of its own that leads to
    // чета's entries, which are listed already; typed in full it lists them first.
    int rows = 0;
    QStringList words;
    for (const SearchHit &hit : searchWords(QStringLiteral("чет"), rows, 0))
        words.append(hit.word);
    QCOMPARE(QSet<QString>(words.cbegin(), words.cend()), (QSet<QString>{QStringLiteral("чета"), QStringLiteral("четене")}));
    QCOMPARE(rows, int(words.size()));
    QCOMPARE(words.count(QStringLiteral("чета")), 3);
    QCOMPARE(searchWords(QStringLiteral("чете"), rows, 0).first().word, QStringLiteral("чете"));
}

// Collects the rows of every prefix from the pruned database, opens one built without pruning and
// compares them. The store has a single connection, so the first results are kept in memory while
// the databases are exchanged.
void TestBuildDb::prunedIndexGivesTheSameRows()
{
    // The space before the 0 matters: without it, "120 short prefixes pruned" would match as well.
    QVERIFY2(!m_output.contains(" 0 short prefixes pruned"), m_output.constData());
    const QString unpruned = m_dir.path() + "/unpruned.db";
    QCOMPARE(build({"--keep-short-prefixes"}, unpruned), 0);
    // Every prefix of one to eight characters of every word the sources hold:
    // each pruned length and the first one that reads the main index.
    QSet<QString> prefixSet;
    for (const char *file : {"/english", "/bulgarian"}) {
        QFile list(m_dir.path() + file);
        QVERIFY(list.open(QIODevice::ReadOnly));
        for (const QByteArray &line : list.readAll().split('\n')) {
            // The text after the last line break is empty and adds no prefix, since n <=
            // word.size() fails at once.
            const QString word = QString::fromUtf8(line).toLower();
            for (qsizetype n = 1; n <= 8 && n <= word.size(); ++n)
                prefixSet.insert(word.left(n));
        }
    }
    // The word lists lack phrases and many head words, such as the "bookcas" words, so the
    // prefixes of the database's own rows are added to theirs.
    for (const QString &word : words()) {
        for (qsizetype n = 1; n <= 8 && n <= word.size(); ++n)
            prefixSet.insert(word.toLower().left(n));
    }
    // A QSet has no fixed order from run to run; sorting makes a failure name the same prefix each
    // time.
    QStringList prefixes = prefixSet.values();
    std::sort(prefixes.begin(), prefixes.end());
    // The rows of one prefix in one mode per element, three modes to a prefix: prefix number p in
    // mode m is at 3 * p + m. The second pass below must nest its loops in the same way for k to
    // find the matching element.
    QList<QStringList> pruned;
    int full = 0;
    for (const QString &prefix : std::as_const(prefixes)) {
        for (int mode = 0; mode <= 2; ++mode) {
            pruned.append(Probe::searchRows(prefix, mode));
            full += pruned.last().size() == 100 ? 1 : 0;
        }
    }
    // The fixture fills the row limit, or it would prune nothing: for one
    // letter and for seven.
    QVERIFY(full >= 3);
    QCOMPARE(Probe::searchRows(QStringLiteral("bookcas"), 0).size(), 100);
    // What FTS5 hands the statement for a prefix of seven: fewer than the 182
    // rows that begin with it, all of which the full index gives.
    const auto indexRows = [](const char *match) {
        // Counts what the full-text index alone matches, without the search's limit of 100 rows,
        // since that limit would hide the difference between the two indexes. The argument is a
        // full-text query: a quoted phrase followed by * for a prefix.
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(DictionaryStore::connection(), "SELECT count(*) FROM words_fts WHERE words_fts MATCH ?1", -1,
                           &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, match, -1, SQLITE_STATIC);
        const int n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return n;
    };
    QVERIFY2(indexRows("\"bookcas\"*") < 182, qPrintable(QString::number(indexRows("\"bookcas\"*"))));
    // The store must let go of the first database before opening the other. From here until the
    // last two lines, every search reads the unpruned one.
    DictionaryStore::closeDatabase();
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(unpruned).constData()));
    QCOMPARE(indexRows("\"bookcas\"*"), 182);
    qsizetype k = 0;
    for (const QString &prefix : std::as_const(prefixes)) {
        for (int mode = 0; mode <= 2; ++mode, ++k)
            QVERIFY2(Probe::searchRows(prefix, mode) == pruned.at(k), qPrintable(QStringLiteral("\"%1\" mode %2").arg(prefix).arg(mode)));
    }
    DictionaryStore::closeDatabase();
    // Back to the shared database, which words(), searches and pages in the slots that follow
    // expect to find open.
    QVERIFY(DictionaryStore::openDatabase(QFile::encodeName(m_database).constData()));
}

// Every row of the words table in the database now open, rows of forms included, in no promised
// order. The list is empty when the statement cannot be prepared.
QStringList TestBuildDb::words() const
{
    QStringList out;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(DictionaryStore::connection(), "SELECT word FROM words", -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out.append(DictionaryStore::columnText(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
}

void TestBuildDb::pagesReadLikeADictionary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("html");

    QTest::newRow("labels of usage, region and domain") << "cat" << 1
                                                         << "<span class=\"sense_num\">2. </span><span class=\"pos\">"
                                                            "(slang, United Kingdom) </span>(AAVE) an informal term";
    QTest::newRow("no file category, forms after the marker")
        << "goose" << 1 << "<span class=\"pos\">n.</span><br><span class=\"pos\">(forms) </span>geese<br><br>"
                           "<span class=\"sense_num\">1. </span>web-footed";
    QTest::newRow("irregular forms, past participle last") << "go" << 1 << "<span class=\"pos\">(forms) </span>went, gone<br>";
    // The verb is tagged more often, so its forms come first as its senses do.
    QTest::newRow("irregular forms in the page's order") << "fly" << 1 << "<span class=\"pos\">(forms) </span>v. flew, flown; n. flies<br>";
    QTest::newRow("past participle that is the head word") << "run" << 1 << "<span class=\"pos\">(forms) </span>ran, <span class=\"headword\">run</span>, running<br>";
    QTest::newRow("past and participle that are the head word")
        << "put" << 1
        << "<span class=\"pos\">(forms) </span><span class=\"headword\">put</span>, <span class=\"headword\">put</span>, putting<br>";
    QTest::newRow("a listed variant of the tense") << "wet" << 1 << "<span class=\"pos\">(forms) </span>wetted, wetting<br>";
    QTest::newRow("irregular forms in English / Bulgarian") << "goose" << 0 << "<span class=\"pos\">(forms) </span>geese";
    QTest::newRow("definite and plural forms") << "книга" << 2 << "<span class=\"pos\">(форми) </span>книгата; мн. ч. книги<br>";
    // The spelling dictionary has жена only as a verb; the translations as a noun.
    QTest::newRow("noun forms of a word conjugated as a verb")
        << "жена" << 2 << "<span class=\"pos\">(форми) </span>жената; мн. ч. жени<br>";
    QTest::newRow("of like senses, the one with an explanation closer to WordNet's")
        << "десетилетие" << 2 << "decade (period from one spring to a later spring; period of ten years)";
    // хора is the builder's irregular plural of човек; hunspell also derives it
    // from хор and хоро, and its own class makes the archaic човеци.
    QTest::newRow("irregular plural before the affix class's")
        << "човек" << 2 << "<span class=\"pos\">(форми) </span>човекът, човека; мн. ч. хора<br>";
    QTest::newRow("many explanations in English / Bulgarian")
        << "exist" << 0 << "съществувам (have being; be present; live; survive)";
    QTest::newRow("one of many explanations in Bulgarian / English") << "съществувам" << 2 << "exist (have being)<";
    QTest::newRow("label of one word of the synset") << "Ping-Pong" << 1 << "<span class=\"pos\">(trademark) </span>";
    QTest::newRow("gloss's own domain not twice") << "bishop" << 1 << "<span class=\"pos\">(chess) </span>a piece";
    QTest::newRow("hypernym") << "cat" << 1 << "</span> — a kind of: feline, felid<br><br>";
    QTest::newRow("instance") << "Paris" << 1 << "France — an instance of: national capital";
    QTest::newRow("antonym and see also") << "good" << 1 << "qualities — antonyms: bad — see also: virtuous";
    QTest::newRow("another sense of the word") << "go" << 1 << "— synonyms: run — a kind of: <span class=\"headword\">go</span> (sense 1)";
    // Every relation, not only the hypernyms, says which sense of the head word it means.
    QTest::newRow("another sense in a verb group")
        << "go" << 1 << "— a kind of: <span class=\"headword\">go</span> (sense 1) — verb group: <span class=\"headword\">go</span> (sense 1)";
    QTest::newRow("unbalanced quote mended")
        << "run" << 1 << "; <span class=\"example\">“he ran off”</span> — synonyms: go — a kind of: go — verb group: go — frames: Somebody ----s</p>";
    QTest::newRow("kinds, the first eight and a count")
        << "vehicle" << 1 << " — kinds: bad; bae; baf; bag; bah; bai; baj; bak; and 2 more — parts: wheel";
    QTest::newRow("related form of the same word") << "vehicle" << 1 << "— related forms: drive; <span class=\"headword\">vehicle</span> (v.)";
    QTest::newRow("part holonym") << "wheel" << 1 << "a round part — part of: vehicle";
    QTest::newRow("verb group, entails, causes, frames")
        << "drive" << 1 << "— related forms: vehicle — verb group: go — entails: encamp — causes: go — frames: "
                           "Somebody ----s something; Somebody ----s somebody</p>";
    QTest::newRow("adjective marker, similar to, pertainym")
        << "galore" << 1 << "(postnominal) </span>in great numbers — similar to: good — pertains to: vehicle";
    QTest::newRow("adverb from an adjective") << "well" << 1 << "in a good way — derived from: good";
    QTest::newRow("label the gloss says in its own words")
        << "well" << 1 << "<span class=\"pos\">adv.</span><br>(often used as a combining form) in a good way";
    QTest::newRow("domain members") << "chess" << 1 << "— terms of this topic: bishop";
    QTest::newRow("the second of two members by case") << "Earth" << 1 << "the planet — related forms: wheel";
    QTest::newRow("GCIDE article") << "the" << 1 << "<span class=\"pos\">(definite article) </span>A word placed";
    QTest::newRow("GCIDE senses and labels")
        << "of" << 1 << "<span class=\"sense_num\">2. </span><span class=\"pos\">(Law) </span>Denoting possession; as, "
                        "the power <span class=\"headword\">of</span> the king. <span class=\"example\">“Poor </span>";
    QTest::newRow("GCIDE entry listed under another word first") << "she" << 1 << "<span class=\"pos\">(rare) </span>A woman";
    QTest::newRow("GCIDE unbalanced quote") << "she" << 1 << "This or that female; “the woman understood.";
    QTest::newRow("GCIDE modal verb before WordNet's")
        << "can" << 1 << "<span class=\"roman\">I.</span><br><span class=\"pos\">v.</span><br>To be able; -- followed by an "
                         "infinitive.<br><br><span class=\"roman\">II.</span><br><span class=\"pos\">v.</span><br>preserve";
    QTest::newRow("GCIDE conjunction first") << "but" << 1 << "<span class=\"roman\">I.</span><br><span class=\"pos\">conj.</span><br>On the contrary";
    QTest::newRow("GCIDE archaic part of speech last") << "whether" << 1 << "<span class=\"roman\">I.</span><br><span class=\"pos\">conj.</span><br>In case; if.";
    QTest::newRow("GCIDE article an") << "an" << 1 << "<span class=\"pos\">(indefinite article) </span>This word is properly";
    QTest::newRow("GCIDE part of speech first")
        << "in" << 1 << "<span class=\"roman\">I.</span><br><span class=\"pos\">prep.</span><br>Within; inside of."
                        "<br><br><span class=\"roman\">II.</span><br><span class=\"pos\">n.</span>";
    QTest::newRow("example in quotes") << "go" << 1 << "<span class=\"example\">“</span><span class=\"example_headword\">go";
    QTest::newRow("parts of speech numbered") << "cat" << 0 << "<span class=\"roman\">II.</span>";
    QTest::newRow("English marker") << "cat" << 0 << "<span class=\"pos\">v.</span>";
    QTest::newRow("senses numbered") << "cat" << 0 << "<span class=\"sense_num\">2. </span>";
    QTest::newRow("Bulgarian marker") << "книга" << 2 << "<span class=\"pos\">същ.</span>";
    QTest::newRow("transcription") << "go" << 1 << "ɡoʊ";
    // A source's label is a qualifier; the gloss follows the translation, short or long.
    QTest::newRow("label with a colon") << "awful" << 0 << "<span class=\"pos\">(colloquial) </span>ужа́сно (very, extremely)";
    // Each label stays on the explanation it came with.
    QTest::newRow("label in parentheses") << "balmy" << 0 << "</span>смахнат (slang: foolish; colloquial: crazy)";
    QTest::newRow("label of one explanation only")
        << "air" << 0 << "</span>въ́здух (mixture of gases; historical: one of the basic elements)";
    QTest::newRow("own entry, labelled") << "by" << 0 << "(by Lexmere) </span>чрез (by means of)";
    QTest::newRow("own sense first") << "go" << 0 << "(by Lexmere) </span>вървя́ (to walk)";
    QTest::newRow("translation not twice") << "sight" << 0 << "</span>гледка (scene)";
    QTest::newRow("long form of a preposition with the short one")
        << "alongside" << 0 << "<span class=\"pos\">prep.</span><br>с, със (beside; together with)</p>";
    QTest::newRow("repeated label said once") << "boil" << 0 << "<span class=\"pos\">(music) </span>варя (to cook; in water)";
    QTest::newRow("label on the Bulgarian side") << "ужасно" << 2 << "<span class=\"pos\">(colloquial) </span>awful (very, extremely)";
    QTest::newRow("short gloss after") << "cat" << 0 << "ко́тка (domestic species)";
    // The stress of the translation's own sense, from the project's reviewed list.
    QTest::newRow("homograph's stress, car") << "car" << 0 << "кола́ (motor vehicle)";
    QTest::newRow("homograph's stress, cola") << "cola" << 0 << "ко́ла (soft drink)";
    QTest::newRow("stressed spelling of a pair") << "April" << 0 << "апри́л (fourth month)";
    QTest::newRow("mark moved off a consonant") << "magazine" << 0 << "журна́л (periodical)";
    QTest::newRow("long gloss after") << "cat" << 0 << "котара́к (male cat of some length beyond a qualifier)";
    QTest::newRow("proverb") << "a penny" << 0 << "<span class=\"pos\">(proverb) </span>спестената стотинка (thrift pays)";
    QTest::newRow("proverb on the Bulgarian side") << "спестената" << 2
                                                   << "<span class=\"pos\">(поговорка) </span>a penny saved is a penny earned";
    QTest::newRow("prefix") << "un" << 0 << "<span class=\"pos\">(prefix) </span>не- (not)";
    // The computer terms' field labels, in English on the English side.
    QTest::newRow("field label") << "меню" << 2 << "<span class=\"pos\">(ГПИ) </span>menu";
    QTest::newRow("field label in English") << "menu" << 0 << "<span class=\"pos\">(GUI) </span>меню";
    QTest::newRow("field label before the number") << "query" << 0 << "<span class=\"pos\">(GUI) </span>питам";
    QTest::newRow("two field labels") << "query" << 0 << "<span class=\"pos\">(typography, mathematics) </span>разпитвам";
    QTest::newRow("two field labels in Bulgarian") << "разпитвам" << 2 << "<span class=\"pos\">(тип., мат.) </span>query";
    QTest::newRow("wiki links dropped") << "perimeter" << 0 << "въ́ншна гра́ница (outer limits of an area)";
    QTest::newRow("numbered term mended") << "design" << 0 << "проект; design document проектен документ";
}

void TestBuildDb::transcriptions_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("dictionary");
    QTest::addColumn<QString>("transcription");
    // CMUdict before FreeDict, whose first variant here is a regional one.
    QTest::newRow("CMUdict, one syllable unmarked; FreeDict's RP") << "cat" << 1 << "/kæt/ US, /kat/ UK";
    QTest::newRow("CMUdict, both parts of speech") << "accent" << 1 << "/ˈæksɛnt, ækˈsɛnt/ US, /ˈaksənt/ UK";
    // FreeDict's General American or RP variant, never a fragment.
    // FreeDict's variants nearest to eSpeak NG's RP are British readings only where
    // written as one; its regional ones with a length mark are none.
    QTest::newRow("regional variant, no British reading") << "bread" << 1 << "bɹɛd";
    QTest::newRow("regional variant of book") << "book" << 1 << "bʊk";
    // The lexicon's stress on a final -o is none; RP's vowel in the British reading.
    QTest::newRow("final o unstressed, British əʊ") << "tomato" << 1 << "/təˈmeɪtoʊ/ US, /təˈmɑːtəʊ/ UK";
    QTest::newRow("FreeDict without fragment") << "tawny" << 1 << "ˈtɔni";
    // Every word of a phrase, not FreeDict's first word only.
    QTest::newRow("phrase from CMUdict, FreeDict's British") << "rear admiral" << 1 << "/ɹɪɹ ˈædmɚəl/ US, /ˈɹiəɹ ˈadmɜːɹəl/ UK";
    QTest::newRow("Roman numeral not read") << "Louis VIII" << 1 << "ˈluɪs";
    // The lexicon has no letter case; FreeDict's capitalised entry is the name's.
    QTest::newRow("name, not the common word") << "Polish" << 1 << "/ˈpoʊlɪʃ/ US, /ˈpəʊlɪʃ/ UK";
    // The lexicon's notation where FreeDict has the same sounds; the British one beside it.
    QTest::newRow("name in the lexicon's notation") << "Berlin" << 1 << "/bɚˈlɪn/ US, /bɜːˈlɪn/ UK";
    QTest::newRow("British beside American") << "walk" << 1 << "/wɔk/ US, /wɔːk/ UK";
    QTest::newRow("British-only variant is not the US one") << "car" << 1 << "/kɑɹ/ US, /kɑː/ UK";
    // Letter by letter, though the lexicon has the lower-case spelling; a word where it reads one.
    QTest::newRow("abbreviation spelled") << "CIA" << 1 << "ˌsiˌaɪˈeɪ";
    QTest::newRow("abbreviation of a word's spelling") << "US" << 1 << "ˌjuˈɛs";
    QTest::newRow("abbreviation read as a word") << "NATO" << 1 << "/ˈneɪtoʊ/ US, /ˈneɪtəʊ/ UK";
    QTest::newRow("Roman numeral first: an ordinal") << "II Kings" << 1 << "ˈsɛkənd kɪŋz";
    QTest::newRow("digits as a number") << "42" << 1 << "ˈfɔɹti tu";
    // eSpeak NG where neither has the word, its mark moved to the syllable start.
    QTest::newRow("eSpeak NG") << "encamp" << 5 << "ɛŋˈkæmp";
    // The stressed spelling of a Bulgarian head word that is found without it.
    QTest::newRow("Bulgarian stress") << "котка" << 2 << "ко́тка";
    QTest::newRow("Bulgarian stress, last syllable") << "котарак" << 2 << "котара́к";
    QTest::newRow("Bulgarian stressed spelling of a pair") << "април" << 2 << "апри́л";
    QTest::newRow("Bulgarian mark off a consonant") << "журнал" << 2 << "журна́л";
    QTest::newRow("Bulgarian grave is the acute") << "бъркам" << 2 << "бъ́ркам";
}

void TestBuildDb::transcriptions()
{
    QFETCH(QString, word);
    QFETCH(int, dictionary);
    QFETCH(QString, transcription);
    int rows = 0;
    QString page;
    for (const SearchHit &hit : searchWords(word, rows, 0)) {
        if (hit.word == word && (dictionary == 0 || hit.dictionaryId == dictionary)) {
            page = pageOf(hit);
            break;
        }
    }
    QVERIFY2(!page.isEmpty(), qPrintable(word));
    // Between slashes, unless it has its own: the US and British ones, each labelled.
    const QString slashed = transcription.startsWith('/') ? transcription : "/" + transcription + "/";
    const QString shown = "<p class=\"transcription\">" + slashed + "</p>";
    QVERIFY2(page.contains(shown), qPrintable(page));
}

void TestBuildDb::phrasesHaveEveryWordOrNone()
{
    // "true" is in no pronouncing source here: eSpeak NG gives it, CMUdict "cat".
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(DictionaryStore::connection(),
                                "SELECT transcription FROM words WHERE word = 'true cat'", -1, &stmt, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    // Transcriptions of a phrase are joined by single spaces, one per word, so two parts mean that
    // neither word was left out. The first is not compared, as its exact form is up to eSpeak NG.
    const QStringList words = DictionaryStore::columnText(stmt, 0).split(' ');
    sqlite3_finalize(stmt);
    QCOMPARE(words.size(), 2);
    QCOMPARE(words.last(), QStringLiteral("kæt"));
    // The content report counts what the pages show.
    QVERIFY2(QRegularExpression("fragments or of the first word only +0  \\[").match(QString::fromUtf8(m_output)).hasMatch(), m_output.constData());
    // The \1 repeats the first number, so the line must read "n of n", and [1-9] keeps an empty
    // count of 0 of 0 from passing.
    QVERIFY2(QRegularExpression("Bulgarian head words with stress shown, where FreeDict marks it +([1-9][0-9]*) of \\1 \\(100.0%\\)").match(QString::fromUtf8(m_output)).hasMatch(),
             m_output.constData());
}

void TestBuildDb::pagesReadLikeADictionary()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, html);
    // Only the first hit's page is read, so a row has to use a search that puts its word first.
    const QString page = pageOf(firstHit(text, mode));
    QVERIFY2(page.contains(html), qPrintable(page));
}

void TestBuildDb::formsGroupedByCategory_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("feminine noun") << "книга" << QStringList{"1. (ед. ч.) книга, книгата", "2. (мн. ч.) книги, книгите"};
    QTest::newRow("masculine noun")
        << "стол"
        << QStringList{"1. (ед. ч.) стол, столът (пълен член), стола (кратък член)", "2. (мн. ч.) столове, столовете",
                       "3. (бройна форма) стола"};
    QTest::newRow("adjective") << "нов"
                               << QStringList{"1. (м. р.) нов, новият (пълен член), новия (кратък член)",
                                              "2. (ж. р.) нова, новата", "3. (ср. р.) ново, новото", "4. (мн. ч.) нови, новите"};
    // Aorist and imperfect told apart by their second and third person; the
    // participle by the imperfect's stem; -ения is the verbal noun's.
    QTest::newRow("verb") << "чета"
                          << QStringList{"1. (сег. вр.) чета, четеш, чете, четем, четете, четат",
                                         "2. (мин. св. вр.) четох, чете, четохме, четохте, четоха",
                                         "3. (мин. несв. вр.) четях, четеше, четяхме, четяхте, четяха",
                                         "4. (повелително наклонение) чети, четете",
                                         "5. (мин. несв. деят. прич.) четял, четяла, четяло, четели",
                                         "6. (деепричастие) четейки"};
    QTest::newRow("verbal noun") << "четене" << QStringList{"1. (ед. ч.) четене, четенето", "2. (мн. ч.) четения, четенията"};
    QTest::newRow("lemma that is a form")
        << "баба" << QStringList{"1. (ед. ч.) баба, бабата", "2. (мн. ч.) баби, бабите"};
    // A paradigm listed form by form goes whole to its masculine word, labelled there.
    QTest::newRow("participle's masculine")
        << "взел"
        << QStringList{"1. (м. р.) взел, взелият (пълен член), взелия (кратък член)", "2. (ж. р.) взела, взелата",
                       "3. (ср. р.) взело, взелото", "4. (мн. ч.) взели, взелите"};
    QTest::newRow("pronoun's masculine, и for й")
        << "неин"
        << QStringList{"1. (м. р.) неин, нейният (пълен член), нейния (кратък член)", "2. (ж. р.) нейна, нейната",
                       "3. (мн. ч.) нейни, нейните"};
    QTest::newRow("masculine, я for е")
        << "умрял" << QStringList{"1. (м. р.) умрял, умрелият (пълен член), умрелия (кратък член)", "2. (мн. ч.) умрели, умрелите"};
    QTest::newRow("masculine with е")
        << "пресен" << QStringList{"1. (м. р.) пресен, пресният (пълен член), пресния (кратък член)", "2. (мн. ч.) пресни, пресните"};
    QTest::newRow("masculine with ъ")
        << "дорасъл"
        << QStringList{"1. (м. р.) дорасъл, дораслият (пълен член), дораслия (кратък член)", "2. (ж. р.) дорасла, дораслата",
                       "3. (мн. ч.) дорасли, дораслите"};
    // взето is взет's neuter, not взе with an article.
    QTest::newRow("participle on a shorter word")
        << "взет"
        << QStringList{"1. (м. р.) взет, взетият (пълен член), взетия (кратък член)", "2. (ж. р.) взета, взетата",
                       "3. (ср. р.) взето, взетото", "4. (мн. ч.) взети, взетите"};
    QTest::newRow("the shorter word keeps its own") << "взе" << QStringList{"(форми) взе"};
    // The -и adjective and the noun it is made from each keep their own.
    QTest::newRow("adjective in -и")
        << "кочи"
        << QStringList{"1. (м. р.) кочи, кочият (пълен член), кочия (кратък член)", "2. (ж. р.) коча, кочата",
                       "3. (ср. р.) коче, кочето", "4. (мн. ч.) кочи, кочите"};
    QTest::newRow("noun beside an adjective in -и")
        << "коч"
        << QStringList{"1. (ед. ч.) коч, кочът (пълен член), коча (кратък член)", "2. (мн. ч.) кочове, кочовете",
                       "3. (бройна форма) коча"};
    QTest::newRow("participle takes no -ят") << "мета" << QStringList{"(форми) мета, мел"};
    QTest::newRow("present in -ят") << "меля" << QStringList{"(форми) меля, мелят"};
    QTest::newRow("verb form takes no article") << "трия" << QStringList{"(форми) трия, три"};
    QTest::newRow("adjective without its masculine")
        << "двувърха"
        << QStringList{"1. (м. р.) двувърхият (пълен член), двувърхия (кратък член)", "2. (ж. р.) двувърха, двувърхата",
                       "3. (ср. р.) двувърхо, двувърхото", "4. (мн. ч.) двувърхи, двувърхите"};
    QTest::newRow("adjective beside a verb's -а and -ате")
        << "бърз"
        << QStringList{"1. (м. р.) бърз, бързият (пълен член), бързия (кратък член)", "2. (ж. р.) бърза, бързата",
                       "3. (ср. р.) бързо, бързото", "4. (мн. ч.) бързи, бързите"};
    QTest::newRow("count form in -а beside the short form in -я")
        << "ден"
        << QStringList{"1. (ед. ч.) ден, денят (пълен член), деня (кратък член)", "2. (мн. ч.) дни, дните",
                       "3. (бройна форма) дена"};
    QTest::newRow("irregular form that is a word of its own")
        << "съм"
        << QStringList{"1. (сег. вр.) съм, си, е, сме, сте, са", "2. (мин. вр.) бях, беше, бе, бяхме, бяхте, бяха",
                       "3. (мин. деят. прич.) бил, била, било, били, билия, билият, билата, билото, билите",
                       "4. (св. вид, сег. вр.) бъда, бъдеш, бъде, бъдем, бъдете, бъдат"};
    QTest::newRow("present on -д") << "изям"
                                   << QStringList{"1. (сег. вр.) изям, изядеш, изяде, изядем, изядете, изядат",
                                                  "2. (повелително наклонение) изяж, изяжте"};
    QTest::newRow("participle with е before -и, two presents")
        << "дера"
        << QStringList{"1. (сег. вр.) дера, дереш, дере, дерем, дерете, дерат, дериш, дери, дерим, дерите",
                       "2. (повелително наклонение) дери, дерете", "3. (сег. деят. прич.) дерящ, деряща, дерящо, дерещи"};
    QTest::newRow("short article that keeps the ъ")
        << "шовинизъм"
        << QStringList{"1. (ед. ч.) шовинизъм, шовинизмът (пълен член), шовинизма (кратък член), шовинизъма (кратък член)",
                       "2. (мн. ч.) шовинизми, шовинизмите", "3. (бройна форма) шовинизма"};
    // The spelling dictionary conjugates жена; the translations and the
    // thesaurus know it first as the noun, which leads.
    QTest::newRow("homograph, the word both other sources know first")
        << "жена"
        << QStringList{"1. (ед. ч.) жена, жената", "2. (мн. ч.) жени, жените", "3. (звателна форма) жено",
                       "1. (сег. вр.) жена, женеш, жене, женете, женат", "2. (повелително наклонение) жени, женете",
                       "3. (мин. страд. прич.) женат, жената, женато, женати"};
    QTest::newRow("plural in -а") << "буйство"
                                  << QStringList{"1. (ед. ч.) буйство, буйството", "2. (мн. ч.) буйства, буйствата, буйствате"};
}

void TestBuildDb::formsGroupedByCategory()
{
    QFETCH(QString, word);
    QFETCH(QStringList, lines);
    const QString page = Probe::pageText(word, 3);
    QStringList shown;
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        // The numbered lines, or the one line of a page with a single category.
        if (!line.trimmed().isEmpty() && (line.at(0).isDigit() || line.at(0) == QLatin1Char('(')))
            shown.append(line.trimmed());
    }
    QVERIFY2(shown == lines, qPrintable(page));
}

void TestBuildDb::pagesLeaveOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("obsolete GCIDE entry") << "the" << "Thee";
    QTest::newRow("obsolete GCIDE sense") << "of" << "passage";
    QTest::newRow("GCIDE citation") << "of" << "Luke";
    QTest::newRow("GCIDE citation author") << "of" << "Macaulay";
    QTest::newRow("GCIDE phrase") << "of" << "recently";
    QTest::newRow("GCIDE source mark") << "of" << "Webster";
    QTest::newRow("GCIDE etymology") << "of" << "akin";
    QTest::newRow("GCIDE cross-reference braces") << "of" << "{";
    QTest::newRow("GCIDE note") << "the" << "originally";
    QTest::newRow("GCIDE part of speech WordNet has") << "go" << "To pass";
    QTest::newRow("GCIDE usage note") << "other" << "Formerly";
    QTest::newRow("GCIDE obsolete among other labels") << "while" << "Until";
    QTest::newRow("label on another word of the synset") << "table tennis" << "trademark";
}

void TestBuildDb::pagesLeaveOut()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    const SearchHit hit = firstHit(text, 1);
    // This check and the one for an empty page below guard the last one: a wrong or empty page
    // would lack the text too, and the test would pass without having looked at the right article.
    QCOMPARE(hit.word, text);
    const QString page = pageOf(hit);
    QVERIFY(!page.isEmpty());
    QVERIFY2(!page.contains(html), qPrintable(page));
}

void TestBuildDb::contentReport_data()
{
    QTest::addColumn<QString>("measure");
    QTest::addColumn<QString>("value");
    QTest::newRow("domain") << "WordNet domain labels shown" << "2 of 2 (100%)";
    QTest::newRow("usage, one for one word") << "WordNet usage labels shown" << "3 of 3 (100%)";
    QTest::newRow("region") << "WordNet region labels shown" << "1 of 1 (100%)";
    QTest::newRow("label the gloss says") << "senses whose gloss says a label itself, the label left out" << "1";
    QTest::newRow("antonyms") << "antonyms shown" << "2 of 2 (100%)";
    QTest::newRow("hypernyms, one to the same word") << "\"a kind of\" (hypernyms) shown" << "2 of 2 (100%)";
    QTest::newRow("instances") << "\"an instance of\" (instance hypernyms) shown" << "1 of 1 (100%)";
    QTest::newRow("see also") << "\"see also\" shown" << "1 of 1 (100%)";
    QTest::newRow("every pointer type") << "WordNet pointers shown, every type" << "37 of 37 (100%), 17 types  [";
    // четения and четенията, which hunspell traces to чета as well as to четене.
    QTest::newRow("other forms") << "Bulgarian Dictionary: pages with \"(други форми)\"" << "; 0 forms there, 2 left to the word";
    QTest::newRow("irregular forms") << "English words in WordNet's exception lists that show their forms" << "6 of 6 (100%)";
    QTest::newRow("verb frames") << "WordNet verb frames shown" << "3 of 3 (100%)";
    QTest::newRow("adjective markers") << "WordNet adjective markers shown" << "1 of 1 (100%)";
    QTest::newRow("quotes") << "senses with an unbalanced quote" << "0 (1 WordNet glosses mended)";
    // the, of, she, but, other, while and whether from GCIDE, in with GCIDE's preposition, can with
    // its modal verb; go, good, bad, run, put and well from WordNet.
    QTest::newRow("common words") << "the 300 most common English words with an entry" << "19 of 300 (6.3%), 9 of them with GCIDE's";
    // Whether's two entries, an's and can's among them.
    QTest::newRow("GCIDE used") << "GCIDE: records, malformed lines" << "11, 1";
    // The obsolete entries of the and while, and the verbs go, run and put.
    QTest::newRow("GCIDE left out") << "GCIDE: common-word entries left out" << "5";
    QTest::newRow("reviewed openings") << "... opening with their reviewed sense (can, but, an)" << "3 of ";
    QTest::newRow("no old opening") << "... opening with an old sense or a usage note" << "0  [";
    QTest::newRow("written") << "English Dictionary: entries written" << "(100%)";
    QTest::newRow("abbreviations") << "all-capital head words read as the lower-case word" << "0 of the 2 that eSpeak NG spells";
    QTest::newRow("US notation") << "US transcriptions with ː, British vowels, ɹɹ, two primary stresses, none on a word of several syllables, parentheses" << "0 / 0 / 0 / 0 / 0 / 0 of";
    QTest::newRow("British shown") << "British transcriptions shown where FreeDict gives one" << "(100.0%)";
    QTest::newRow("no stressed final o") << "... a stress on a final -o after the primary (tomato)" << " 0  [target: 0]";
    QTest::newRow("no American vowel in British") << "... with the American oʊ" << " 0  [target: 0]";
    QTest::newRow("Bulgarian stresses") << "... with two stresses, homographs apart; a mark on a consonant" << "0; 0 (2 homographs split";
    QTest::newRow("parts of speech") << "parts of speech against WordNet's counts" << "0 entries here, 0 in the English Dictionary";
    QTest::newRow("meanings indexed") << "entries searched in the meanings, but for the Bulgarian Dictionary's" << "(100%)";
}

void TestBuildDb::suggestions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first"); // empty: no suggestion
    QTest::newRow("double letter typed once") << "bok" << "book";
    QTest::newRow("letters swapped") << "gose" << "goose";
    QTest::newRow("a letter missing") << "tawy" << "tawny";
    QTest::newRow("a neighbouring key") << "breaf" << "bread";
    QTest::newRow("a letter too many and a wrong one") << "perximiter" << "perimeter";
    QTest::newRow("a Bulgarian letter missing") << "кнга" << "книга";
    QTest::newRow("шт for щ") << "къшта" << "къща";
    QTest::newRow("а for ъ") << "кашта" << "къща";
    QTest::newRow("nothing near") << "xyzzyq" << "";
    QTest::newRow("several words") << "tru cta" << "";
    QTest::newRow("other script than the word") << "kotka" << "";
}

void TestBuildDb::suggestions()
{
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QVERIFY(Spelling::available());
    const QStringList words = Spelling::suggest(typed);
    QVERIFY(words.size() <= Spelling::maxSuggestions);
    if (first.isEmpty())
        QCOMPARE(words, QStringList());
    else
        QVERIFY2(!words.isEmpty() && words.first() == first, qPrintable(words.join(QLatin1Char(' '))));
}

void TestBuildDb::otherReadings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("word");
    QTest::newRow("Latin letters") << "kniga" << 0 << "книга";
    QTest::newRow("sht for щ, a for ъ") << "kashta" << 2 << "къща";
    QTest::newRow("4 for ч") << "4eta" << 0 << "чета";
    QTest::newRow("phonetic layout") << "цат" << 0 << "cat";
    QTest::newRow("a prefix") << "knig" << 0 << "книга";
}

void TestBuildDb::otherReadings()
{
    QFETCH(QString, typed);
    QFETCH(int, mode);
    QFETCH(QString, word);
    int rows = 0;
    const QList<SearchHit> hits = searchAsTyped(typed, rows, mode);
    QVERIFY(!hits.isEmpty());
    QCOMPARE(hits.first().word, word);
    QCOMPARE(rows, int(hits.size()));
}

void TestBuildDb::meaningsSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("first"); // the words of the first hits, in order; empty: none
    QTest::addColumn<int>("dictionary");    // of the first hit
    // The shorter meaning that holds the words ranks first, weighed by how
    // common the word is: goose, which more dictionaries have, before the
    // shorter meaning of гъска; and for a text in Latin letters a Bulgarian /
    // English meaning's fit counts half: cat before котка.
    QTest::newRow("two words of a gloss") << "domestic species" << QStringList{"cat", "котка"} << 1;
    QTest::newRow("one word") << "waterfowl" << QStringList{"goose", "гъска"} << 1;
    QTest::newRow("English endings ignored") << "grazing waterfowls" << QStringList{"goose", "гъска"} << 1;
    QTest::newRow("little words left out") << "the waterfowl of a" << QStringList{"goose", "гъска"} << 1;
    QTest::newRow("stress mark ignored") << "ко́тка" << QStringList{"cat"} << 1;
    QTest::newRow("case ignored") << "WATERFOWL" << QStringList{"goose", "гъска"} << 1;
    // No meaning holds both: those that hold one of them.
    QTest::newRow("then some of the words") << "waterfowl species" << QStringList{} << -1;
    QTest::newRow("only little words") << "the of a" << QStringList{} << 0;
    QTest::newRow("no word") << "—" << QStringList{} << 0;
}

void TestBuildDb::meaningsSearch()
{
    QFETCH(QString, text);
    QFETCH(QStringList, first);
    QFETCH(int, dictionary);
    QVERIFY(DictionaryStore::hasFullText());
    int rows = -1;
    const QList<SearchHit> hits = searchMeanings(text, rows);
    QCOMPARE(rows, int(hits.size()));
    QStringList words;
    for (const SearchHit &hit : hits)
        words.append(hit.word);
    if (dictionary == -1) {
        QCOMPARE(QSet<QString>(words.cbegin(), words.cend()),
                 (QSet<QString>{QStringLiteral("cat"), QStringLiteral("котка"), QStringLiteral("goose"), QStringLiteral("гъска")}));
        return;
    }
    if (first.isEmpty()) {
        QCOMPARE(words, QStringList());
        return;
    }
    QCOMPARE(words.mid(0, first.size()), first);
    QCOMPARE(hits.first().dictionaryId, dictionary);
}

void TestBuildDb::contentReport()
{
    QFETCH(QString, measure);
    QFETCH(QString, value);
    for (const QByteArray &line : m_output.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        // The added space makes the measure end there, so a longer name beginning with the same
        // words does not match. The first matching line decides; without one, the whole output is
        // printed.
        if (text.startsWith(measure + QLatin1Char(' '))) {
            QVERIFY2(text.mid(measure.size()).contains(value), qPrintable(text));
            return;
        }
    }
    QFAIL(m_output.constData());
}

void TestBuildDb::sensesInTheLearnersOrder_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("senses");
    // English / Bulgarian: a grammar label is no field or register, though a
    // label too long for a qualifier is read; a field label on WordNet's
    // commonest sense; a preposition before an adverb WordNet counts few times;
    // senses in their origin's order (not sorted by gloss) that name one WordNet
    // sense alike.
    QTest::newRow("grammar label") << "come" << 0 << QStringList{"дойда", "свършвам"};
    QTest::newRow("field label on the commonest sense") << "face" << 0 << QStringList{"лице", "фасада"};
    QTest::newRow("preposition before a rare adverb") << "after" << 0 << QStringList{"след", "зад"};
    QTest::newRow("origin's order on a like match") << "story" << 0 << QStringList{"приказка", "разказ"};
    QTest::newRow("reviewed first translation") << "give" << 0 << QStringList{"давам", "поддавам"};
    QTest::newRow("glossed by its opposite") << "bad" << 0 << QStringList{"лош", "зъл"};
    // Bulgarian / English: commonest English word first; an English word the
    // source gives in several senses once, at its best place; a word further
    // back in a list after one in front; a labelled sense after the plain ones,
    // however common its word, but not one that says which part of the meaning
    // it is; the source's sense of a word whose common sense is the project's own
    // as its less used one; an English word whose sense shares no word with the
    // others' after them; an English word the source gives as a noun and as an
    // adjective once (the part of speech: bulgarianWordUnderItsPartOfSpeech); a
    // label on what the English word is said of ("of man") among the plain ones.
    QTest::newRow("добър") << "добър" << 2 << QStringList{"good", "benign", "fine", "sound"};
    QTest::newRow("къща") << "къща" << 2 << QStringList{"house", "building"};
    QTest::newRow("тук") << "тук" << 2 << QStringList{"here", "herein"};
    QTest::newRow("говоря") << "говоря" << 2 << QStringList{"speak", "say"};
    QTest::newRow("път") << "път" << 2 << QStringList{"road", "instance"};
    QTest::newRow("зелен") << "зелен" << 2 << QStringList{"green", "verdant"};
    QTest::newRow("красив") << "красив" << 2 << QStringList{"shapely", "sightly"};
    // An English word that WordNet glosses as an informal one after the others,
    // though it names its WordNet sense and the other names none.
    QTest::newRow("човек") << "човек" << 2 << QStringList{"mortal", "guy"};
}

// The word's page in the mode's dictionary shows each sense once, in this order.
void TestBuildDb::sensesInTheLearnersOrder()
{
    QFETCH(QString, word);
    QFETCH(int, mode);
    QFETCH(QStringList, senses);
    const SearchHit hit = firstHit(word, mode);
    QCOMPARE(hit.word, word);
    QCOMPARE(hit.dictionaryId, mode == 2 ? 2 : 1); // English / Bulgarian or Bulgarian / English
    const QString page = pageOf(hit);
    qsizetype last = -1;
    for (const QString &sense : std::as_const(senses)) {
        const QRegularExpression shown(QStringLiteral("(</span>|<br>)") + QRegularExpression::escape(sense)
                                       + QStringLiteral("[ <\\n]"));
        QCOMPARE(page.count(shown), 1);
        const qsizetype at = page.indexOf(shown);
        QVERIFY2(at > last, qPrintable(page));
        last = at;
    }
    QVERIFY2(QRegularExpression("Bulgarian / English entries with a repeated sense +0 of").match(QString::fromUtf8(m_output)).hasMatch(),
             m_output.constData());
}

// FreeDict gives зелен for the noun green too; the spelling dictionary knows it
// as an adjective only, and the page shows it so.
void TestBuildDb::bulgarianWordUnderItsPartOfSpeech()
{
    const SearchHit hit = firstHit(QStringLiteral("зелен"), 2);
    QCOMPARE(hit.word, QStringLiteral("зелен"));
    const QString page = pageOf(hit);
    QVERIFY2(page.contains(QStringLiteral("<span class=\"pos\">прил.</span>")), qPrintable(page));
    QVERIFY2(!page.contains(QStringLiteral("същ.")), qPrintable(page));
}

// Looks in the words table and not through a search, since a search might find a word by a part of
// a head word that still has its markup.
void TestBuildDb::headWordsWithoutMarkup()
{
    const QStringList all = words();
    for (const char *word : {"меню", "заявка", "design", "питам", "външна граница"})
        QVERIFY2(all.contains(QString::fromUtf8(word)), word);
    for (const char *word : {"ГПИ меню", "БД заявка", "design 1.", "тип. мат. разпитвам", "[[външен|външна]] [[граница]]"})
        QVERIFY2(!all.contains(QString::fromUtf8(word)), word);
}

void TestBuildDb::homographsSplitByStress()
{
    // FreeDict stresses both ко́ла; the reviewed list gives car кола́. Each stress
    // has its entry and its senses, and neither is found under the other.
    int rows = 0;
    QMap<QString, QString> shown;
    QStringList order;
    for (const SearchHit &hit : searchWords(QStringLiteral("кола"), rows, 2)) {
        if (hit.dictionaryId == 2) {
            shown.insert(hit.word, hit.preview);
            order.append(hit.word);
        }
    }
    // Typed plain, the commoner word, listed first, leads: car, not cola.
    QCOMPARE(order.mid(0, 2), (QStringList{QStringLiteral("кола́"), QStringLiteral("ко́ла")}));
    QVERIFY2(shown.value(QStringLiteral("кола́")).contains(QStringLiteral("car")), qPrintable(shown.keys().join(' ')));
    QVERIFY(!shown.value(QStringLiteral("кола́")).contains(QStringLiteral("cola")));
    QVERIFY2(shown.value(QStringLiteral("ко́ла")).contains(QStringLiteral("cola")), qPrintable(shown.keys().join(' ')));
    QVERIFY(!shown.contains(QStringLiteral("кола")));
    // The one-stress entry of имам keeps its single sense.
    QVERIFY(words().contains(QStringLiteral("и́мам")));
}

// One row for each of the nine options in sourceArguments, with the package and the dictionary
// that the error message must name. A new source needs an entry in both places.
void TestBuildDb::missingSourceNamesItsPackage_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("dictionary");
    QTest::newRow("FreeDict") << "--freedict" << "dict-freedict-eng-bul" << "English / Bulgarian";
    QTest::newRow("computer terms") << "--computer-terms" << "bgoffice-computer-terms" << "Bulgarian / English";
    QTest::newRow("WordNet") << "--wordnet" << "wordnet-base" << "English Dictionary";
    QTest::newRow("GCIDE") << "--gcide" << "dict-gcide" << "English Dictionary";
    QTest::newRow("English words") << "--english-words" << "wamerican" << "English Dictionary";
    QTest::newRow("hunspell") << "--hunspell" << "hunspell-bg" << "Bulgarian Dictionary";
    QTest::newRow("Bulgarian words") << "--bulgarian-words" << "wbulgarian" << "Bulgarian Dictionary";
    QTest::newRow("thesaurus") << "--thesaurus" << "mythes-bg" << "Bulgarian Thesaurus";
    QTest::newRow("CMUdict") << "--cmudict" << "festlex-cmu" << "transcriptions of the English words";
}

void TestBuildDb::missingSourceNamesItsPackage()
{
    QFETCH(QString, option);
    QFETCH(QString, package);
    QFETCH(QString, dictionary);
    // An existing database stays as it was; no partial file is left behind.
    const QString output = m_dir.path() + "/missing/content-all.db";
    QVERIFY(QDir(m_dir.path()).mkpath("missing"));
    // Writing the file anew for every row gives each the same starting point, whatever a previous
    // run of the tool did to it.
    QVERIFY(writeFile(output, "previous database"));
    QByteArray err;
    // Exactly 1, the tool's own refusal; build returns -1 for a crash, a timeout or a program that
    // did not start.
    QCOMPARE(build({option, m_dir.path() + "/nowhere"}, output, nullptr, &err), 1);
    QVERIFY2(err.contains(package.toUtf8()) && err.contains(dictionary.toUtf8()), err.constData());
    // One line break means a message of a single line: the tool stops at the missing source and
    // does not go on to further complaints.
    QCOMPARE(err.count('\n'), 1);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("previous database"));
    // Hidden files are counted as well, so a temporary file with a leading dot would be noticed.
    // The one file left is the previous database.
    QCOMPARE(QDir(m_dir.path() + "/missing").entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Builds a second time and compares the files byte by byte, so a time of day, a random value or a
// row order taken from a hash table must not reach the output. A new process normally has its own
// Qt hash seed, which would bring such an order to light.
void TestBuildDb::sameSourcesGiveSameBytes()
{
    const QString again = m_dir.path() + "/again.db";
    QCOMPARE(build({}, again), 0);
    QFile first(m_database);
    QFile second(again);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    QVERIFY(first.readAll() == second.readAll());
}

// Starts the tests with a QCoreApplication, which is enough for the child process and needs no
// display. The include below it brings in the meta-object code, required because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBuildDb)
#include "tst_builddb.moc"
