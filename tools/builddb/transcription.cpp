// IPA transcriptions from eSpeak NG for English words that FreeDict gives none.

#include "sources.h"

#include <QFile>

#include <espeak-ng/speak_lib.h>

#include <set>

namespace {

QString spoken(const QString &word)
{
    const QByteArray utf8 = word.toUtf8();
    const void *text = utf8.constData();
    QString ipa;
    // One call per clause; a word list entry is normally a single clause.
    while (text) {
        const char *phonemes = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, espeakPHONEMES_IPA);
        if (!phonemes)
            break;
        if (!ipa.isEmpty())
            ipa += QLatin1Char(' ');
        ipa += QString::fromUtf8(phonemes).trimmed();
    }
    return ipa.simplified();
}

} // namespace

bool addSpokenTranscriptions(const QString &espeakData, Collection &collection, long long *added, QString *error)
{
    const QByteArray data = QFile::encodeName(espeakData);
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, espeakData.isEmpty() ? nullptr : data.constData(), 0) < 0) {
        *error = QStringLiteral("eSpeak NG cannot start: install the Debian package espeak-ng-data "
                                "(it gives the English Dictionary its transcriptions)");
        return false;
    }
    if (espeak_SetVoiceByName("en-us") != EE_OK) {
        *error = QStringLiteral("eSpeak NG has no English voice: install the Debian package espeak-ng-data");
        espeak_Terminate();
        return false;
    }
    std::set<QString> words;
    for (const int d : {1, 5}) {
        for (const auto &[word, article] : collection.articles(d)) {
            if (!article.groups.isEmpty() && !collection.hasTranscription(word))
                words.insert(word);
        }
    }
    for (const auto &[form, bases] : collection.forms()) {
        for (const QString &base : bases) {
            if (collection.articles(5).count(base) || collection.articles(1).count(base)) {
                if (!collection.hasTranscription(form))
                    words.insert(form);
                break;
            }
        }
    }
    *added = 0;
    for (const QString &word : words) {
        const QString ipa = spoken(word);
        collection.setTranscription(word, ipa);
        *added += ipa.isEmpty() ? 0 : 1;
    }
    espeak_Terminate();
    return true;
}
