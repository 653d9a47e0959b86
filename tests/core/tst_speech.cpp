// The voice for a head word, and a real eSpeak NG making its samples.
#include "page/speech.h"

#include <QTest>

// Checks which voice is chosen for a head word and that the synthesizer delivers samples for it.
// Qt Test runs the private slots in the order declared, calling a slot once for each row its _data
// partner adds. The choice is compared as plain text. The speaking tests hand Speech::synthesize a
// callback and judge by how many samples arrive, not by how they sound.
class TestSpeech : public QObject
{
    Q_OBJECT

private slots:
    void voices_data();
    void voices();
    void samplesComeInPiecesAndStop();
    void everyVoiceSpeaks_data();
    void everyVoiceSpeaks();
    void unknownVoice();
};

void TestSpeech::voices_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("transcription");
    QTest::addColumn<QString>("voice");
    QTest::newRow("english") << "house" << "haʊs" << "en-us";
    QTest::newRow("no transcription") << "house" << "" << "en-us";
    QTest::newRow("british mark") << "colour" << "UK ˈkʌlə" << "en-gb";
    QTest::newRow("british in brackets") << "colour" << "(BrE) ˈkʌlə" << "en-gb";
    QTest::newRow("uk inside is no mark") << "ukulele" << "ˌjukəˈleɪli" << "en-us";
    QTest::newRow("bulgarian") << "котка" << "ко́тка" << "bg";
    // Latin and Cyrillic letters in one word, and no transcription to help: the Cyrillic ones
    // decide.
    QTest::newRow("mixed: cyrillic wins") << "TV-кула" << "" << "bg";
}

void TestSpeech::voices()
{
    QFETCH(QString, word);
    QFETCH(QString, transcription);
    QFETCH(QString, voice);
    QCOMPARE(Speech::voiceFor(word, transcription), voice);
}

void TestSpeech::samplesComeInPiecesAndStop()
{
    QString error;
    QVERIFY2(Speech::start(&error), qPrintable(error));
    QCOMPARE(Speech::sampleRate(), 22050);
    int pieces = 0;
    qint64 total = 0;
    QVERIFY(Speech::synthesize(QStringLiteral("pronunciation"), QStringLiteral("en-us"), [&](const qint16 *, int count) {
        ++pieces;
        total += count;
        return true;
    }));
    // Pieces of about 20 ms: the first sound is ready long before the word.
    QVERIFY2(pieces > 10, qPrintable(QString::number(pieces)));
    // More than 11025 samples, half a second at the rate checked above.
    QVERIFY(total > 22050 / 2);
    int stoppedAfter = 0;
    QVERIFY(Speech::synthesize(QStringLiteral("pronunciation"), QStringLiteral("en-us"), [&](const qint16 *, int) {
        // True for the first piece (1 < 2), false for the second, which must end the synthesis: a
        // third call would leave stoppedAfter at 3. A stop asked for by the callback still counts
        // as success.
        return ++stoppedAfter < 2;
    }));
    QCOMPARE(stoppedAfter, 2);
}

// Every voice the window asks for speaks: en-gb is a language of the voice
// "en", not a voice name of its own.
void TestSpeech::everyVoiceSpeaks_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("voice");
    QTest::newRow("American") << "walk" << "en-us";
    QTest::newRow("British") << "walk" << "en-gb";
    QTest::newRow("Bulgarian") << "котка" << "bg";
}

void TestSpeech::everyVoiceSpeaks()
{
    QFETCH(QString, word);
    QFETCH(QString, voice);
    QString error;
    qint64 total = 0;
    QVERIFY2(Speech::synthesize(word, voice, [&](const qint16 *, int count) {
        total += count;
        return true;
    }, &error), qPrintable(error));
    // 2205 samples, a tenth of a second, a bar low enough for a short word like walk.
    QVERIFY(total > 22050 / 10);
}

void TestSpeech::unknownVoice()
{
    QString error;
    QVERIFY(!Speech::synthesize(QStringLiteral("cat"), QStringLiteral("xx-nosuch"), [](const qint16 *, int) { return true; },
                                &error));
    QVERIFY(error.contains(QStringLiteral("xx-nosuch")));
    // No error string is passed here, so the empty result alone tells of the failure.
    QVERIFY(Speech::wav(QStringLiteral("cat"), QStringLiteral("xx-nosuch")).isEmpty());
}

QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
