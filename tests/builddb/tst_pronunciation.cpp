// The builder's IPA conversions: CMUdict's ARPAbet, eSpeak NG's stress marks,
// FreeDict's variants, the spoken words of a head word, and pronunciations
// composed of the lexicon's entries of a word's parts.

#include "composition.h"
#include "pronunciation.h"

#include <QtTest>

using namespace Pronunciation;

// Checks conversions from string to string, without a database, file or network. Qt Test pairs the
// slots by name: a slot ending in _data fills a table, and its partner runs once per row, fetches
// the columns and compares the result of the functions under test with the expected text. An empty
// expected string stands for input that the conversion refuses. The composition tests share one
// small lexicon and one vocabulary, built on first use and constant afterwards, so rows don't
// depend on each other's order. The counts those tests expect follow from the lexicon's contents,
// so a word added there can change them.
class TestPronunciation : public QObject {
    Q_OBJECT

private slots:
    void arpabet_data();
    void arpabet();
    void stressMovesToSyllableStart_data();
    void stressMovesToSyllableStart();
    void espeakNotation_data();
    void espeakNotation();
    void primaryStress_data();
    void primaryStress();
    void variantChoice_data();
    void variantChoice();
    void spokenWordsOfHeadWord_data();
    void spokenWordsOfHeadWord();
    void composedOfParts_data();
    void composedOfParts();
    void compositionRulesMeasured();
    void generalAmericanNotation_data();
    void generalAmericanNotation();
    void notationFaultsFound_data();
    void notationFaultsFound();
    void readAsLettersAndNumbers_data();
    void readAsLettersAndNumbers();
    void britishBesideAmerican();
    void britishReadingChosen_data();
    void britishReadingChosen();
};

namespace {

// A lexicon with enough words of each kind for its rules to be measured on:
// five or more per suffix, six compounds with "board" and six words with "un".
const Lexicon &smallLexicon()
{
    // Static, so the table is built once and the returned reference stays valid for the whole run,
    // however many composers are made from it.
    static const Lexicon lexicon = [] {
        Lexicon l;
        // Some words are here for what is missing beside them: bright has no brightness, hug no
        // hugs, surf no surfboard and fear no fearful. Those absent words are what composedOfParts
        // asks for, so adding one would take away the point of its row.
        const char *const entries[][2] = {
            {"kind", "k ay1 n d"}, {"kindness", "k ay1 n d n ax0 s"}, {"dark", "d aa1 r k"},
            {"darkness", "d aa1 r k n ax0 s"}, {"soft", "s ao1 f t"}, {"softness", "s ao1 f t n ax0 s"},
            {"bold", "b ow1 l d"}, {"boldness", "b ow1 l d n ax0 s"}, {"cold", "k ow1 l d"},
            {"coldness", "k ow1 l d n ax0 s"}, {"bright", "b r ay1 t"},
            {"cat", "k ae1 t"}, {"cats", "k ae1 t s"}, {"dog", "d ao1 g"}, {"dogs", "d ao1 g z"},
            {"key", "k iy1"}, {"keys", "k iy1 z"}, {"car", "k aa1 r"}, {"cars", "k aa1 r z"},
            {"hen", "hh eh1 n"}, {"hens", "hh eh1 n z"}, {"hug", "hh ah1 g"}, {"hat", "hh ae1 t"},
            {"box", "b aa1 k s"}, {"boxes", "b aa1 k s ih0 z"}, {"bus", "b ah1 s"}, {"buses", "b ah1 s ih0 z"},
            {"dish", "d ih1 sh"}, {"dishes", "d ih1 sh ih0 z"}, {"church", "ch er1 ch"},
            {"churches", "ch er1 ch ih0 z"}, {"fox", "f aa1 k s"}, {"foxes", "f aa1 k s ih0 z"}, {"tax", "t ae1 k s"},
            {"want", "w aa1 n t"}, {"wanted", "w aa1 n t ih0 d"}, {"walk", "w ao1 k"}, {"walked", "w ao1 k t"},
            {"play", "p l ey1"}, {"played", "p l ey1 d"}, {"need", "n iy1 d"}, {"needed", "n iy1 d ih0 d"},
            {"kiss", "k ih1 s"}, {"kissed", "k ih1 s t"}, {"pat", "p ae1 t"},
            {"make", "m ey1 k"}, {"making", "m ey1 k ih0 ng"}, {"run", "r ah1 n"}, {"running", "r ah1 n ih0 ng"},
            {"sing", "s ih1 ng"}, {"singing", "s ih1 ng ih0 ng"}, {"hope", "hh ow1 p"}, {"hoping", "hh ow1 p ih0 ng"},
            {"stop", "s t aa1 p"}, {"stopping", "s t aa1 p ih0 ng"}, {"bake", "b ey1 k"}, {"hop", "hh aa1 p"},
            {"hopeful", "hh ow1 p f ax0 l"}, {"fear", "f ih1 r"},
            {"board", "b ao1 r d"}, {"keyboard", "k iy1 b ao1 r d"}, {"card", "k aa1 r d"},
            {"cardboard", "k aa1 r d b ao1 r d"}, {"black", "b l ae1 k"}, {"blackboard", "b l ae1 k b ao1 r d"},
            {"dash", "d ae1 sh"}, {"dashboard", "d ae1 sh b ao1 r d"}, {"snow", "s n ow1"},
            {"snowboard", "s n ow1 b ao1 r d"}, {"bill", "b ih1 l"}, {"billboard", "b ih1 l b ao1 r d"},
            {"surf", "s er1 f"},
            {"unkind", "ax0 n k ay1 n d"}, {"fair", "f eh1 r"}, {"unfair", "ax0 n f eh1 r"}, {"wise", "w ay1 z"},
            {"unwise", "ax0 n w ay1 z"}, {"true", "t r uw1"}, {"untrue", "ax0 n t r uw1"}, {"clean", "k l iy1 n"},
            {"unclean", "ax0 n k l iy1 n"}, {"sure", "sh uh1 r"}, {"unsure", "ax0 n sh uh1 r"},
            {"safe", "s ey1 f"}, {"blurb", "b l er1 b"}, {"tear", "t eh1 r"}, {"tear", "t ih1 r"}};
        // Appending, not assigning, keeps both readings of tear, "t eh1 r" and "t ih1 r", which
        // the row "a base said two ways" needs. The phones must be parted by single spaces, since
        // split() would turn a double one into an empty phone.
        for (const auto &e : entries)
            l[QLatin1String(e[0])].append(QString::fromLatin1(e[1]).split(QLatin1Char(' ')));
        return l;
    }();
    return lexicon;
}

// Every lexicon word but blurb counts as a word, and so does unsafe, which the lexicon lacks.
const std::set<QString> &smallVocabulary()
{
    // The vocabulary says what counts as a word, the lexicon how it sounds, and the two differ on
    // purpose. blurb has phones but is no word, so blurbness must not be composed; unsafe is a
    // word without phones, so unsafeness has to go through safe.
    static const std::set<QString> words = [] {
        std::set<QString> w{QStringLiteral("unsafe")};
        for (const auto &[word, pronunciations] : smallLexicon()) {
            if (word != QLatin1String("blurb"))
                w.insert(word);
        }
        return w;
    }();
    return words;
}

} // namespace

// Covers where the stress marks land, which vowels lose their stress, and the phones that make the
// whole conversion fail.
void TestPronunciation::arpabet_data()
{
    // The column names and types must match the QFETCH lines of the test that reads them; a
    // mismatch shows up only when the test runs.
    QTest::addColumn<QString>("arpabet");
    QTest::addColumn<QString>("ipa");
    // The mark goes before the onset, the longest consonant run English lets a syllable begin with.
    QTest::newRow("one syllable, no mark") << "K AE1 T" << "kæt";
    QTest::newRow("onset of one") << "AH0 B AE1 N D AH0 N" << "əˈbændən";
    // No English syllable begins with nk, so only k joins the stressed vowel and n closes the
    // syllable before.
    QTest::newRow("nk splits") << "EH0 N K AE1 M P" << "ɛnˈkæmp";
    QTest::newRow("str is one onset") << "AH0 S T R AA1 N AH0 M IY0" << "əˈstɹɑnəmi";
    // Of the run k s p l the longest possible onset is s p l, so the mark falls after k.
    QTest::newRow("kspl gives k to the coda") << "IH0 K S P L EY1 N" << "ɪkˈspleɪn";
    QTest::newRow("secondary after primary") << "D IH1 K SH AH0 N EH2 R IY0" << "ˈdɪkʃəˌnɛɹi";
    QTest::newRow("secondary before primary") << "AE2 F T ER0 N UW1 N" << "ˌæftɚˈnun";
    // A final -o after the primary is unstressed, whatever the lexicon marks.
    QTest::newRow("final o after the primary") << "T AH0 M EY1 T OW2" << "təˈmeɪtoʊ";
    QTest::newRow("final o, no consonant before") << "R EY1 D IY0 OW2" << "ˈɹeɪdioʊ";
    // The same vowel with the same digit twice: the first OW2 precedes the primary and keeps its
    // mark, the last follows it and loses its own.
    QTest::newRow("final o stressed before the primary") << "OW2 HH AY1 OW2" << "ˌoʊˈhaɪoʊ";
    QTest::newRow("final o that is the primary") << "HH AH0 L OW1" << "həˈloʊ";
    // Here n follows the vowel, so the word doesn't end in -o and OW2 stays secondary.
    QTest::newRow("o before a final consonant keeps it") << "T R AE1 F IH0 K K OW2 N" << "ˈtɹæfɪkˌkoʊn";
    QTest::newRow("other final vowels keep it") << "B ER1 TH D EY2" << "ˈbɝθˌdeɪ";
    QTest::newRow("ng never starts a syllable") << "S IH1 NG ER0" << "ˈsɪŋɚ";
    // The digit picks the letter as well as the mark: AH1 gives ʌ where AH0 gives ə, and ER0 gives
    // ɚ where ER1 in the next row gives ɝ.
    QTest::newRow("stressed and unstressed AH and ER") << "AH1 DH ER0" << "ˈʌðɚ";
    QTest::newRow("stressed ER") << "B ER1 D IH0 NG" << "ˈbɝdɪŋ";
    QTest::newRow("vowels side by side") << "L UW1 IH0 S" << "ˈluɪs";
    QTest::newRow("initial cluster") << "S P R IH1 NG T AY2 M" << "ˈspɹɪŋˌtaɪm";
    QTest::newRow("kw would be an onset") << "M IH1 L K W IY2 D" << "ˈmɪlˌkwid";
    // A lone "." among the phones is a syllable break that no onset may cross. Without it k w goes
    // to the second syllable, as in the row above; with it k stays behind.
    QTest::newRow("but not over a syllable break") << "M IH1 L K . W IY2 D" << "ˈmɪlkˌwid";
    // JH is one phone but two IPA letters, and the mark must stand before both.
    QTest::newRow("affricate onset") << "IH0 N JH OY1" << "ɪnˈdʒɔɪ";
    QTest::newRow("lower case as the lexicon writes it") << "k ae1 t" << "kæt";
    // One bad phone empties the whole result, so a caller gets no half-converted word. The three
    // rows after this one fail in the same way over the stress digit.
    QTest::newRow("unknown phone") << "K Q1 T" << "";
    QTest::newRow("vowel without stress digit") << "K AE T" << "";
    QTest::newRow("stress digit on a consonant") << "K1 AE1 T" << "";
    QTest::newRow("stress digit out of range") << "K AE3 T" << "";
}

void TestPronunciation::arpabet()
{
    QFETCH(QString, arpabet);
    QFETCH(QString, ipa);
    QCOMPARE(ipaFromArpabet(arpabet.split(QLatin1Char(' '))), ipa);
}

// The expected texts must themselves be unchanged by the function, because the test passes them
// through it a second time.
void TestPronunciation::stressMovesToSyllableStart_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // eSpeak NG writes the mark before the vowel.
    QTest::newRow("encamp") << "ɛŋkˈæmp" << "ɛŋˈkæmp";
    // Both marks move back over one consonant: ʃən before the second becomes ʃə, and n opens the
    // stressed syllable.
    QTest::newRow("two marks") << "dˈɪkʃənˌɛɹi" << "ˈdɪkʃəˌnɛɹi";
    QTest::newRow("three-consonant onset") << "ɪkspɹˈɛs" << "ɪkˈspɹɛs";
    // The search for an onset stops at the space, so the final ɹ of the first word is not drawn
    // into the second, whose mark already stands at its start.
    QTest::newRow("each word of a phrase") << "ɹˈɪɹ ˈædmɜːɹəl" << "ˈɹɪɹ ˈædmɜːɹəl";
    // The tie bar makes t͡ʃ one consonant; the mark must not land inside it.
    QTest::newRow("tie bar and length mark") << "t͡ʃˈiːz" << "ˈt͡ʃiːz";
    QTest::newRow("flap counts as r") << "pɹˈɪɾi" << "ˈpɹɪɾi";
    // Marks already at a syllable start stay.
    QTest::newRow("syllable dot") << "ˈæk.sɛnt" << "ˈæk.sɛnt";
    QTest::newRow("already placed") << "əˈstɹɑnəmi" << "əˈstɹɑnəmi";
    QTest::newRow("mark before a consonant") << "ækˈsɛnt" << "ækˈsɛnt";
    QTest::newRow("no mark") << "kæt" << "kæt";
    QTest::newRow("empty") << "" << "";
    // There is no vowel to carry the stress, so the text comes back as it was, as does a mark at
    // the very end in the next row.
    QTest::newRow("marks only") << "ˈˌ" << "ˈˌ";
    QTest::newRow("mark at the end") << "kæˈ" << "kæˈ";
    // A combining mark with no letter before it is kept together with the consonant after it: the
    // stress mark goes in front of both.
    QTest::newRow("diacritic first") << "\u0303kˈæt" << "ˈ\u0303kæt";
}

void TestPronunciation::stressMovesToSyllableStart()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(stressAtSyllableStart(before), after);
    // A second pass must change nothing, so text that has already been through the function can be
    // given to it again.
    QCOMPARE(stressAtSyllableStart(after), after);
}

// The whole conversion of eSpeak NG's text, where moving the mark is only one of the steps.
void TestPronunciation::espeakNotation_data()
{
    QTest::addColumn<QString>("espeak");
    QTest::addColumn<QString>("ipa");
    // Traced: ɜː becomes ɝ, ɐ becomes ə, the mark moves before t, and the flap ɾ becomes t. No
    // spelling is passed here, unlike in generalAmerican, which can tell a flapped d from a
    // flapped t.
    QTest::newRow("marks, length, reduced vowel, flap") << "dɜːmɐtˈaɪɾɪs" << "dɝməˈtaɪtɪs";
    QTest::newRow("one syllable") << "ɡɹˈiːn" << "ɡɹin";
    // The rule that one syllable bears no mark holds for each word by itself: ɹɪɹ loses its mark
    // and ˈædmɝəl keeps one. The ɹ after ɜː is taken up into ɝ.
    QTest::newRow("phrase") << "ɹˈɪɹ ˈædmɜːɹəl" << "ɹɪɹ ˈædmɝəl";
    QTest::newRow("ᵻ") << "ɹˈɛdᵻd" << "ˈɹɛdɪd";
}

void TestPronunciation::espeakNotation()
{
    QFETCH(QString, espeak);
    QFETCH(QString, ipa);
    QCOMPARE(fromEspeak(espeak), ipa);
}

// Syllables are counted from 0, and -1 means that the text has no primary mark.
void TestPronunciation::primaryStress_data()
{
    QTest::addColumn<QString>("ipa");
    QTest::addColumn<int>("syllable");
    QTest::newRow("first") << "ˈdɪkʃəˌnɛɹi" << 0;
    QTest::newRow("after a secondary") << "ˌæftɚˈnun" << 2;
    // The mark may still stand right before the vowel: ɛ is syllable 0 and æ is 1 wherever the
    // consonants between them go.
    QTest::newRow("eSpeak's placement") << "ɛŋkˈæmp" << 1;
    // aɪ counts once, then i, then the stressed ɑ, which gives 2; two syllables for the diphthong
    // would give 3.
    QTest::newRow("diphthong is one syllable") << "ˌaɪdiˈɑləd͡ʒi" << 2;
    QTest::newRow("none") << "kæt" << -1;
}

void TestPronunciation::primaryStress()
{
    QFETCH(QString, ipa);
    QFETCH(int, syllable);
    QCOMPARE(primaryStressSyllable(ipa), syllable);
}

// The head line is a FreeDict entry's first line with its variants between slashes, and the
// reference is the reading that they are measured against.
void TestPronunciation::variantChoice_data()
{
    QTest::addColumn<QString>("headLine");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("chosen");
    // The nearest to the US reading wins over the alphabetically first, a regional one.
    QTest::newRow("cat") << "cat //kat// //kæt// /[kʰæt]/" << "kˈæt" << "kæt";
    QTest::newRow("bread") << "bread //bɹeːd// //bɹɛd//" << "bɹˈɛd" << "bɹɛd";
    // The bracketed variant has the reference's flap and ɚ and still loses, because a phonemic
    // variant is preferred before nearness is weighed.
    QTest::newRow("water") << "water //ˈwoːtə// //ˈwɒtə// //ˈwɔtəɹ// /[ˈwɔɾɚ]/" << "wˈɔːɾɚ" << "ˈwɔtəɹ";
    // Never a fragment.
    QTest::newRow("accent") << "accent //-sənt// //-sɛnt// //ˈak.sənt// //ˈæk.sɛnt//" << "ˈæksɛnt" << "ˈæk.sɛnt";
    QTest::newRow("tawny") << "tawny //ˈtɑ-// //ˈtɔni//" << "tˈɔːni" << "ˈtɔni";
    // With fragments alone the answer is empty, not the least bad fragment.
    QTest::newRow("only fragments") << "éclair //eɪ-// //-klɛə//" << "eɪklˈɛɹ" << "";
    // A phonetic one only when there is nothing else, without its brackets.
    QTest::newRow("only phonetic") << "tar /[tʰɑɹ]/" << "tˈɑːɹ" << "tʰɑɹ";
    // Single slashes; the stress mark moves to the syllable start.
    QTest::newRow("phrase") << "rear admiral /ɹˈiəɹ ˈadmɜːɹəl/" << "" << "ˈɹiəɹ ˈadmɜːɹəl";
    QTest::newRow("none") << "cat" << "kˈæt" << "";
}

// An empty reference is accepted: the row "phrase" has none, and its single variant is still
// returned.
void TestPronunciation::variantChoice()
{
    QFETCH(QString, headLine);
    QFETCH(QString, reference);
    QFETCH(QString, chosen);
    QCOMPARE(chooseVariant(freeDictVariants(headLine), reference), chosen);
}

void TestPronunciation::spokenWordsOfHeadWord_data()
{
    QTest::addColumn<QString>("headWord");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("one word") << "cat" << QStringList{"cat"};
    QTest::newRow("phrase") << "rear admiral" << QStringList{"rear", "admiral"};
    QTest::newRow("hyphenated word is one") << "well-known" << QStringList{"well-known"};
    QTest::newRow("regnal numeral") << "Louis VIII" << QStringList{"Louis"};
    QTest::newRow("numeral in a phrase") << "World War II" << QStringList{"World", "War"};
    // C is a Roman numeral's letter too, yet it must stay a spoken word here, while VIII and II
    // above are dropped.
    QTest::newRow("letters that are no numeral here") << "vitamin C" << QStringList{"vitamin", "C"};
    QTest::newRow("capital I first") << "I Ching" << QStringList{"I", "Ching"};
    QTest::newRow("punctuation") << "rock 'n' roll" << QStringList{"rock", "n", "roll"};
    QTest::newRow("nothing spoken") << " - " << QStringList{};
}

void TestPronunciation::spokenWordsOfHeadWord()
{
    QFETCH(QString, headWord);
    QFETCH(QStringList, words);
    QCOMPARE(spokenWords(headWord), words);
}

// A result tells more than its phones. The anchor is the word whose stress the whole takes,
// anchorVowel the place of that stress among all vowels of the result, and boundary the number of
// phones before the second element of a compound, 0 where only a suffix was added.
void TestPronunciation::composedOfParts_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("heldOut");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("phones");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<int>("anchorVowel");
    QTest::addColumn<int>("boundary");
    QTest::newRow("-ness keeps the base's stress") << "brightness" << "" << "-ness" << "b r ay1 t n ax0 s" << "bright" << 0 << 0;
    QTest::newRow("-s voiced") << "hugs" << "" << "-s" << "hh ah1 g z" << "hug" << 0 << 0;
    // The ending follows the last sound of the base: t gives s here, g gives z in the row above,
    // and the s that ends tax gives ih0 z in the row below.
    QTest::newRow("-s voiceless") << "hats" << "" << "-s" << "hh ae1 t s" << "hat" << 0 << 0;
    QTest::newRow("-es after a hissing sound") << "taxes" << "" << "-es" << "t ae1 k s ih0 z" << "tax" << 0 << 0;
    QTest::newRow("-ed after t, doubled consonant") << "patted" << "" << "-ed" << "p ae1 t ih0 d" << "pat" << 0 << 0;
    QTest::newRow("-ing, silent e dropped") << "baking" << "" << "-ing" << "b ey1 k ih0 ng" << "bake" << 0 << 0;
    // Both hop and hope are in the lexicon. The doubled p must lead to hop with aa1; taking hope
    // would give ow1.
    QTest::newRow("-ing, doubled consonant") << "hopping" << "" << "-ing" << "hh aa1 p ih0 ng" << "hop" << 0 << 0;
    // The second element starts after "s er1 f", hence boundary 3, and the stress stays on vowel
    // 0, that of surf.
    QTest::newRow("word and a learned last element") << "surfboard" << "" << "+board" << "s er1 f b ao1 r d" << "surf" << 0 << 3;
    // ax0 is vowel 0, so the stress of safe is on vowel 1, and its phones begin after the two of
    // un.
    QTest::newRow("learned first element, stress on the word") << "unsafe" << "" << "un+" << "ax0 n s ey1 f" << "safe" << 1 << 2;
    // Two steps: un+ makes unsafe, then -ness is added. The rule reported is the last one applied,
    // while anchor, vowel and boundary come from the inner step.
    QTest::newRow("a composed part") << "unsafeness" << "" << "-ness" << "ax0 n s ey1 f n ax0 s" << "safe" << 1 << 2;
    // fear is known, but hopeful alone supports -ful, too little for the rule to be trusted;
    // compositionRulesMeasured checks that it is marked unused.
    QTest::newRow("a rule measured on one word is not used") << "fearful" << "" << "" << "" << "" << 0 << 0;
    // The held-out word is treated as unknown. The answer is empty even though the lexicon has an
    // entry for kindness itself.
    QTest::newRow("held out: its own base gone") << "kindness" << "kind" << "" << "" << "" << 0 << 0;
    QTest::newRow("a part that is no word") << "blurbness" << "" << "" << "" << "" << 0 << 0;
    // tear has two readings and nothing in the spelling decides between them, so no reading is
    // composed.
    QTest::newRow("a base said two ways") << "tears" << "" << "" << "" << "" << 0 << 0;
    QTest::newRow("nothing to build on") << "xyzzy" << "" << "" << "" << "" << 0 << 0;
}

// Where nothing can be composed, all five fields are compared with empty strings and zeros, so a
// refusal must not leave a partial result behind.
void TestPronunciation::composedOfParts()
{
    QFETCH(QString, word);
    QFETCH(QString, heldOut);
    QFETCH(QString, rule);
    QFETCH(QString, phones);
    QFETCH(QString, anchor);
    QFETCH(int, anchorVowel);
    QFETCH(int, boundary);
    const Composer composer(smallLexicon(), smallVocabulary());
    const Composed c = composer.compose(word, heldOut);
    QCOMPARE(c.rule, rule);
    QCOMPARE(c.phones.join(QLatin1Char(' ')), phones);
    QCOMPARE(c.anchor, anchor);
    QCOMPARE(c.anchorVowel, anchorVowel);
    QCOMPARE(c.boundary, boundary);
}

void TestPronunciation::compositionRulesMeasured()
{
    // The composer tries its rules on the lexicon it is given, which is why the counts below can
    // be read off the entries of smallLexicon.
    const Composer composer(smallLexicon(), smallVocabulary());
    QMap<QString, RuleScore> scores;
    for (const RuleScore &s : composer.scores())
        scores.insert(s.rule, s);
    // Each lexicon word rebuilt from the others, its own entry left out.
    QCOMPARE(scores.value("-ness").tried, 5);
    // The five are kindness, darkness, softness, boldness and coldness, each rebuilt without a
    // differing phone.
    QCOMPARE(scores.value("-ness").exact, 5);
    QVERIFY(scores.value("-ness").used);
    // wanted, walked, played, needed and kissed cover all three sounds of the ending: ih0 d, t and
    // d.
    QCOMPARE(scores.value("-ed").exact, 5);
    QCOMPARE(scores.value("+board").tried, 6);
    QVERIFY(scores.value("+board").used);
    // Six and not seven: unsafe is in the vocabulary only, so there is no entry to compare a
    // rebuilt one with.
    QCOMPARE(scores.value("un+").tried, 6);
    // QMap::value() gives a default score for a rule it doesn't hold, so this count shows that
    // -ful was really measured before its flag is looked at.
    QCOMPARE(scores.value("-ful").tried, 1);
    QVERIFY(!scores.value("-ful").used);

    // The primary stress on the vowel asked for (counted among all vowels), the other stressed ones secondary.
    const Phones afternoon = QStringLiteral("ae1 f t er0 n uw1 n").split(QLatin1Char(' '));
    // The vowels are ae1, er0 and uw1, numbered 0 to 2. Asking for 2 keeps uw1, lowers ae1 to ae2
    // and leaves the unstressed er0 alone.
    QCOMPARE(withPrimary(afternoon, 2).join(QLatin1Char(' ')), QStringLiteral("ae2 f t er0 n uw1 n"));
    QCOMPARE(ipaFromArpabet(withPrimary(afternoon, 2)), QStringLiteral("ˌæftɚˈnun"));
    // The search starts at the vowel given: er0 at 1 is unstressed and passed over, so the answer
    // is 2.
    QCOMPARE(firstStressedVowel(afternoon, 1), 2);
}

// The spelling is needed only to resolve a flap; the rows without one leave it empty.
void TestPronunciation::generalAmericanNotation_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<QString>("ipa");
    QTest::newRow("length marks, optional r") << "ˈwɔːtə(ɹ)" << "water" << "ˈwɔtɚ";
    QTest::newRow("British vowels") << "ˈpəʊlɪʃ" << "" << "ˈpoʊlɪʃ";
    QTest::newRow("ɒ") << "ˈhɒbɪt" << "" << "ˈhɑbɪt";
    // Before ɹ, even over a syllable dot, ɪə is the vowel of near and loses its ə. The row "two
    // syllables of ɪə stay" has no ɹ after it and keeps both vowels.
    QTest::newRow("non-rhotic near and dots") << "ˈzɪə.ɹəʊ" << "" << "ˈzɪɹoʊ";
    QTest::newRow("r over a syllable dot once") << "hʌŋˈɡɛə.ɹi.ən" << "" << "hʌŋˈɡɛɹiən";
    QTest::newRow("doubled r") << "ˈhʌɹɹi" << "" << "ˈhʌɹi";
    // The same ɾ stands for t here and for d in the next row; only the letters of NATO and body
    // tell them apart.
    QTest::newRow("flap of a t") << "nˈeɪɾoʊ" << "NATO" << "ˈneɪtoʊ";
    QTest::newRow("flap of a d") << "bˈɑːɾi" << "body" << "ˈbɑdi";
    QTest::newRow("eSpeak's r-coloured o") << "fˈoːɹɾi" << "forty" << "ˈfɔɹti";
    // A word ends up with one primary mark: the first stays and the second is lowered to
    // secondary.
    QTest::newRow("two primaries: the first") << "ˈwʌnˈhʌndɹɪd" << "" << "ˈwʌnˌhʌndɹɪd";
    // With secondary marks alone the last is raised, the same pattern as letter names have in
    // letterByLetter.
    QTest::newRow("secondaries only: the last") << "sˌiːˌaɪˌeɪ" << "" << "ˌsiˌaɪˈeɪ";
    // With no mark to go by, a word of several syllables is stressed on its first.
    QTest::newRow("no mark at all") << "lɛdʒəbəl" << "" << "ˈlɛdʒəbəl";
    QTest::newRow("one syllable, no mark") << "ˈkɑː" << "" << "kɑ";
    QTest::newRow("two syllables of ɪə stay") << "ˈæksɪəl" << "" << "ˈæksɪəl";
    QTest::newRow("phonetic brackets and aspiration") << "[kʰæt]" << "" << "kæt";
    QTest::newRow("final o after the primary") << "wˈɪlˌoʊ tɹˈiː" << "" << "ˈwɪloʊ tɹi";
}

void TestPronunciation::generalAmericanNotation()
{
    QFETCH(QString, source);
    QFETCH(QString, spelling);
    QFETCH(QString, ipa);
    // The result is also given to notationFaults, so the converter and the checker must agree on
    // what the lexicon's notation is.
    const QString american = generalAmerican(source, spelling);
    QCOMPARE(american, ipa);
    const NotationFaults f = notationFaults(american);
    QVERIFY(!f.length && !f.britishVowel && !f.doubledR && !f.parentheses && !f.twoPrimaries && !f.noPrimary);
}

// The faults column lists short names parted by spaces, in the order in which the test asks for
// the flags; a row with two faults would have to keep that order.
void TestPronunciation::notationFaultsFound_data()
{
    QTest::addColumn<QString>("ipa");
    QTest::addColumn<QString>("faults");
    QTest::newRow("CMUdict's own") << "ˈdɪkʃəˌnɛɹi" << "";
    // The text contains ɪə, but ɪ belongs to the diphthong aɪ, so the letters must not be matched
    // without looking at what comes before them.
    QTest::newRow("diphthong before ə is no British vowel") << "əˈlaɪəns" << "";
    // Only the length is at fault: a word of one syllable needs no primary mark.
    QTest::newRow("length") << "wɔːk" << "length";
    QTest::newRow("British vowel") << "ˈhɒbɪt" << "british";
    QTest::newRow("non-rhotic square") << "ˈvɛə" << "british";
    QTest::newRow("doubled r") << "ˈhʌŋɡɛɹɹiən" << "r";
    QTest::newRow("parentheses") << "ˈwɔtə(ɹ)" << "parentheses";
    QTest::newRow("two primaries in a word") << "ˈwʌnˈhʌndɹɪd" << "two";
    QTest::newRow("none on two syllables") << "lɛdʒəbəl" << "none";
    // tu has no mark and one syllable, and the phrase as a whole has just one primary; neither is
    // a fault.
    QTest::newRow("each word its own") << "ˈfɔɹti tu" << "";
}

void TestPronunciation::notationFaultsFound()
{
    QFETCH(QString, ipa);
    QFETCH(QString, faults);
    const NotationFaults f = notationFaults(ipa);
    // All six flags are gathered before comparing, so a fault reported in addition to the expected
    // one fails the row too.
    QStringList found;
    if (f.length)
        found << "length";
    if (f.britishVowel)
        found << "british";
    if (f.doubledR)
        found << "r";
    if (f.parentheses)
        found << "parentheses";
    if (f.twoPrimaries)
        found << "two";
    if (f.noPrimary)
        found << "none";
    QCOMPARE(found.join(QLatin1Char(' ')), faults);
}

// The second column holds IPA for letters but English words for numbers and Roman ordinals.
void TestPronunciation::readAsLettersAndNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");
    // Letter names, the last most stressed.
    QTest::newRow("CIA") << "CIA" << "ˌsiˌaɪˈeɪ";
    QTest::newRow("with full stops") << "U.S." << "ˌjuˈɛs";
    // The name of W has three syllables with the stress on the first, so the primary mark goes
    // before the last letter's name and not before the last syllable.
    QTest::newRow("W, stressed on its first syllable") << "WW" << "ˌdʌbəljuˈdʌbəlju";
    // Without breaks between the names, the ɹ of R would become the onset of ɛm, and the m of M
    // that of ɛs.
    QTest::newRow("no syllable across two names") << "DRMS" << "ˌdiˌɑɹˌɛmˈɛs";
    QTest::newRow("not letters alone") << "AT&T" << "";
    // Numbers as words.
    QTest::newRow("cardinal") << "42" << "forty two";
    QTest::newRow("hundreds") << "105" << "one hundred five";
    QTest::newRow("thousands") << "2001" << "two thousand one";
    // Read as two pairs of digits, nineteen and twenty, while 2001 above is read by thousands.
    QTest::newRow("a year") << "1920" << "nineteen twenty";
    // Only the last word takes the ordinal form.
    QTest::newRow("ordinal") << "22nd" << "twenty second";
    QTest::newRow("ordinal in -ieth") << "40th" << "fortieth";
    QTest::newRow("zero") << "0" << "zero";
    QTest::newRow("no number") << "4x4" << "";
    QTest::newRow("Roman ordinal") << "II" << "second";
    // It begins with II and so reaches romanOrdinal, which must refuse a numeral that is not well
    // formed.
    QTest::newRow("no Roman numeral") << "IIII" << "";
}

void TestPronunciation::readAsLettersAndNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, reading);
    // The shape of the text picks the function: a leading digit, a leading II, or else letters. A
    // new Roman row must therefore begin with II, or it would be spelled out, and no row may be
    // empty, as front() needs a character.
    QString got;
    if (text.front().isDigit())
        got = numberWords(text).join(QLatin1Char(' '));
    else if (text.startsWith(QLatin1String("II")))
        got = romanOrdinal(text);
    else
        got = ipaFromArpabet(letterByLetter(text));
    QCOMPARE(got, reading);
}

void TestPronunciation::britishBesideAmerican()
{
    // FreeDict's RP variants, not its General American or phonetic ones.
    QVERIFY(isBritish(QStringLiteral("wɔːk")));
    QVERIFY(isBritish(QStringLiteral("ˈhɒbɪt")));
    // The ɹ after the vowel marks an American reading; a bracketed or a fragmentary variant in the
    // next two checks is refused despite its length mark.
    QVERIFY(!isBritish(QStringLiteral("ˈwɔtəɹ")));
    QVERIFY(!isBritish(QStringLiteral("[ˈwɔːɾɚ]")));
    QVERIFY(!isBritish(QStringLiteral("-sɑːnt")));
    // The syllable dot and the optional ɹ go, but the length mark stays, which generalAmerican
    // would remove.
    QCOMPARE(britishStyle(QStringLiteral("ˈwɔː.tə(ɹ)")), QStringLiteral("ˈwɔːtə"));
    const QString both = withBritish(QStringLiteral("wɔk"), QStringLiteral("wɔːk"));
    // The slashes and labels appear only when there are two readings. americanPart and britishPart
    // must take this same form apart again, and a lone reading passes through bare.
    QCOMPARE(both, QStringLiteral("/wɔk/ US, /wɔːk/ UK"));
    QCOMPARE(americanPart(both), QStringLiteral("wɔk"));
    QCOMPARE(britishPart(both), QStringLiteral("wɔːk"));
    QCOMPARE(withBritish(QStringLiteral("kæt"), QString()), QStringLiteral("kæt"));
    QCOMPARE(britishPart(QStringLiteral("kæt")), QString());
    // A name in two notations is one reading; another vowel is another.
    QVERIFY(sameSounds(QStringLiteral("ˈbɝ.lɪn"), QStringLiteral("bɚˈlɪn")));
    // Stress, syllable dots and ɝ against ɚ don't count as a difference in the check above; i
    // against aɪ does.
    QVERIFY(!sameSounds(QStringLiteral("nis"), QStringLiteral("naɪs")));
}

// The expected texts are in the British style that britishStyle gives, without dots or optional
// sounds, so they can differ from the variant as the head line writes it.
void TestPronunciation::britishReadingChosen_data()
{
    QTest::addColumn<QString>("headLine");
    QTest::addColumn<QString>("rp");
    QTest::addColumn<QString>("british");
    // The variant nearest to eSpeak NG's RP, length marks counted.
    QTest::newRow("walk") << "walk //wɑk// //wɔk// //wɔːk//" << "wˈɔːk" << "wɔːk";
    QTest::newRow("water") << "water //ˈwoːtə// //ˈwætəɹ// //ˈwɒtə// //ˈwɔːtə// /[ˈwoːɾə]/" << "wˈɔːtə" << "ˈwɔːtə";
    // Of two as near, the British one; optional sounds left out.
    QTest::newRow("default") << "default //dɪˈfɑlt// //dɪˈfɔːlt//" << "dɪfˈɒlt" << "dɪˈfɔːlt";
    // No variant has the reference's a. The one with ɑː is taken as British, and its dot and
    // optional ɹ are dropped.
    QTest::newRow("disaster") << "disaster //dɪˈzæs.tə// //dɪˈzɑːs.tə(ɹ)//" << "dɪzˈastə" << "dɪˈzɑːstə";
    // A regional reading with a length mark is no British one.
    QTest::newRow("book") << "book //buːk// //bʊk//" << "bˈʊk" << "";
    QTest::newRow("look") << "look //luːk// //luːx// //lʊk//" << "lˈʊk" << "";
    QTest::newRow("cookie") << "cookie //ˈkuːki// //ˈkʊki//" << "kˈʊki" << "";
    // RP's əʊ for the American oʊ that some British readings are written with.
    QTest::newRow("tomato") << "tomato //təˈmeɪ.toʊ// //təˈmɑː.toʊ// //ʈoˈmæʈo// /[tʰə̥ˈmɑːtʰəʊ]/" << "təmˈɑːtəʊ"
                            << "təˈmɑːtəʊ";
    // Here FreeDict has a variant with əʊ of its own; in the tomato row above the əʊ replaces the
    // oʊ of the chosen variant.
    QTest::newRow("potato") << "potato //pəˈteɪ.toʊ// //pəˈteɪ.təʊ//" << "pətˈeɪtəʊ" << "pəˈteɪtəʊ";
    // Phonetic variants only where there is no phonemic one, and never fragments.
    QTest::newRow("phonetic beside phonemic") << "tar //tɑɹ// /[tʰɑː]/" << "tˈɑː" << "";
    QTest::newRow("fragment") << "accent //-sɑːnt// //ˈæksɛnt//" << "ˈaksənt" << "";
    // The head word has two spoken words and the variant only one, so it would give the reading of
    // a part as that of the whole.
    QTest::newRow("whole phrase only") << "rear admiral //ɹɪə//" << "ɹˈɪəɹ ˈadmɹəl" << "";
    QTest::newRow("none") << "cat" << "kˈat" << "";
}

void TestPronunciation::britishReadingChosen()
{
    QFETCH(QString, headLine);
    QFETCH(QString, rp);
    QFETCH(QString, british);
    // The head word ends where the first variant begins. For a line without variants indexOf()
    // gives -1, and left(-1) returns the whole line.
    const QString head = headLine.left(headLine.indexOf(QStringLiteral(" /")));
    // The number of spoken words is passed along so that a variant covering only part of a phrase
    // can be refused.
    QCOMPARE(britishReading(freeDictVariants(headLine), rp, int(spokenWords(head).size())), british);
}

// A core application without a GUI is enough here. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPronunciation)
#include "tst_pronunciation.moc"
