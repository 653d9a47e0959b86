// The builder's IPA conversions: CMUdict's ARPAbet, eSpeak NG's stress marks,
// FreeDict's variants and the spoken words of a head word.

#include "pronunciation.h"

#include <QtTest>

using namespace Pronunciation;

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
};

void TestPronunciation::arpabet_data()
{
    QTest::addColumn<QString>("arpabet");
    QTest::addColumn<QString>("ipa");
    // The mark goes before the onset, the longest consonant run English lets a syllable begin with.
    QTest::newRow("one syllable, no mark") << "K AE1 T" << "kæt";
    QTest::newRow("onset of one") << "AH0 B AE1 N D AH0 N" << "əˈbændən";
    QTest::newRow("nk splits") << "EH0 N K AE1 M P" << "ɛnˈkæmp";
    QTest::newRow("str is one onset") << "AH0 S T R AA1 N AH0 M IY0" << "əˈstɹɑnəmi";
    QTest::newRow("kspl gives k to the coda") << "IH0 K S P L EY1 N" << "ɪkˈspleɪn";
    QTest::newRow("secondary after primary") << "D IH1 K SH AH0 N EH2 R IY0" << "ˈdɪkʃəˌnɛɹi";
    QTest::newRow("secondary before primary") << "AE2 F T ER0 N UW1 N" << "ˌæftɚˈnun";
    QTest::newRow("ng never starts a syllable") << "S IH1 NG ER0" << "ˈsɪŋɚ";
    QTest::newRow("stressed and unstressed AH and ER") << "AH1 DH ER0" << "ˈʌðɚ";
    QTest::newRow("stressed ER") << "B ER1 D IH0 NG" << "ˈbɝdɪŋ";
    QTest::newRow("vowels side by side") << "L UW1 IH0 S" << "ˈluɪs";
    QTest::newRow("initial cluster") << "S P R IH1 NG T AY2 M" << "ˈspɹɪŋˌtaɪm";
    QTest::newRow("affricate onset") << "IH0 N JH OY1" << "ɪnˈdʒɔɪ";
    QTest::newRow("lower case as the lexicon writes it") << "k ae1 t" << "kæt";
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

void TestPronunciation::stressMovesToSyllableStart_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // eSpeak NG writes the mark before the vowel.
    QTest::newRow("encamp") << "ɛŋkˈæmp" << "ɛŋˈkæmp";
    QTest::newRow("two marks") << "dˈɪkʃənˌɛɹi" << "ˈdɪkʃəˌnɛɹi";
    QTest::newRow("three-consonant onset") << "ɪkspɹˈɛs" << "ɪkˈspɹɛs";
    QTest::newRow("each word of a phrase") << "ɹˈɪɹ ˈædmɜːɹəl" << "ˈɹɪɹ ˈædmɜːɹəl";
    QTest::newRow("tie bar and length mark") << "t͡ʃˈiːz" << "ˈt͡ʃiːz";
    QTest::newRow("flap counts as r") << "pɹˈɪɾi" << "ˈpɹɪɾi";
    // Marks already at a syllable start stay.
    QTest::newRow("syllable dot") << "ˈæk.sɛnt" << "ˈæk.sɛnt";
    QTest::newRow("already placed") << "əˈstɹɑnəmi" << "əˈstɹɑnəmi";
    QTest::newRow("mark before a consonant") << "ækˈsɛnt" << "ækˈsɛnt";
    QTest::newRow("no mark") << "kæt" << "kæt";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("marks only") << "ˈˌ" << "ˈˌ";
    QTest::newRow("mark at the end") << "kæˈ" << "kæˈ";
    QTest::newRow("diacritic first") << "\u0303kˈæt" << "ˈ\u0303kæt";
}

void TestPronunciation::stressMovesToSyllableStart()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(stressAtSyllableStart(before), after);
    QCOMPARE(stressAtSyllableStart(after), after);
}

void TestPronunciation::espeakNotation_data()
{
    QTest::addColumn<QString>("espeak");
    QTest::addColumn<QString>("ipa");
    QTest::newRow("marks, length, reduced vowel") << "dɜːmɐtˈaɪɾɪs" << "dɝməˈtaɪɾɪs";
    QTest::newRow("one syllable") << "ɡɹˈiːn" << "ɡɹin";
    QTest::newRow("phrase") << "ɹˈɪɹ ˈædmɜːɹəl" << "ɹɪɹ ˈædmɝɹəl";
    QTest::newRow("ᵻ") << "ɹˈɛdᵻd" << "ˈɹɛdɪd";
}

void TestPronunciation::espeakNotation()
{
    QFETCH(QString, espeak);
    QFETCH(QString, ipa);
    QCOMPARE(fromEspeak(espeak), ipa);
}

void TestPronunciation::primaryStress_data()
{
    QTest::addColumn<QString>("ipa");
    QTest::addColumn<int>("syllable");
    QTest::newRow("first") << "ˈdɪkʃəˌnɛɹi" << 0;
    QTest::newRow("after a secondary") << "ˌæftɚˈnun" << 2;
    QTest::newRow("eSpeak's placement") << "ɛŋkˈæmp" << 1;
    QTest::newRow("diphthong is one syllable") << "ˌaɪdiˈɑləd͡ʒi" << 2;
    QTest::newRow("none") << "kæt" << -1;
}

void TestPronunciation::primaryStress()
{
    QFETCH(QString, ipa);
    QFETCH(int, syllable);
    QCOMPARE(primaryStressSyllable(ipa), syllable);
}

void TestPronunciation::variantChoice_data()
{
    QTest::addColumn<QString>("headLine");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("chosen");
    // The nearest to the US reading wins over the alphabetically first, a regional one.
    QTest::newRow("cat") << "cat //kat// //kæt// /[kʰæt]/" << "kˈæt" << "kæt";
    QTest::newRow("bread") << "bread //bɹeːd// //bɹɛd//" << "bɹˈɛd" << "bɹɛd";
    QTest::newRow("water") << "water //ˈwoːtə// //ˈwɒtə// //ˈwɔtəɹ// /[ˈwɔɾɚ]/" << "wˈɔːɾɚ" << "ˈwɔtəɹ";
    // Never a fragment.
    QTest::newRow("accent") << "accent //-sənt// //-sɛnt// //ˈak.sənt// //ˈæk.sɛnt//" << "ˈæksɛnt" << "ˈæk.sɛnt";
    QTest::newRow("tawny") << "tawny //ˈtɑ-// //ˈtɔni//" << "tˈɔːni" << "ˈtɔni";
    QTest::newRow("only fragments") << "éclair //eɪ-// //-klɛə//" << "eɪklˈɛɹ" << "";
    // A phonetic one only when there is nothing else, without its brackets.
    QTest::newRow("only phonetic") << "tar /[tʰɑɹ]/" << "tˈɑːɹ" << "tʰɑɹ";
    // Single slashes; the stress mark moves to the syllable start.
    QTest::newRow("phrase") << "rear admiral /ɹˈiəɹ ˈadmɜːɹəl/" << "" << "ˈɹiəɹ ˈadmɜːɹəl";
    QTest::newRow("none") << "cat" << "kˈæt" << "";
}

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

QTEST_GUILESS_MAIN(TestPronunciation)
#include "tst_pronunciation.moc"
