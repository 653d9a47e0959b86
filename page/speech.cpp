/*
 * Speaks text through eSpeak NG's synchronous mode and can wrap the samples as a WAV file. One
 * mutex guards the engine, the rate and the start error. synthesize() starts the engine on first
 * use and picks a voice; eSpeak NG then calls onSamples() from within espeak_Synth(), and that
 * passes each piece to the caller's sink. wav() is such a caller, with a sink that collects
 * everything.
 */
#include "page/speech.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <espeak-ng/speak_lib.h>

#include <cstring>

namespace {

// Not recursive, and held for a whole synthesis: a sink must not call back into sampleRate(),
// start() or synthesize().
QMutex engineLock;
int rate = 0;
// Set by the first failed start and kept, so later calls report it again without another attempt.
QString startError;

struct Job {
    const Speech::Sink *sink;
    bool stopped;
};

int onSamples(short *samples, int count, espeak_EVENT *events)
{
    // The Job given to espeak_Synth() comes back in the events. Returning 1 ends the synthesis, 0
    // goes on.
    Job *job = events ? static_cast<Job *>(events->user_data) : nullptr;
    if (!job || job->stopped)
        return 1;
    // A call without samples, as at the end of the speech, never reaches the sink.
    if (samples && count > 0 && !(*job->sink)(samples, count)) {
        job->stopped = true;
        return 1;
    }
    return 0;
}

bool startLocked(QString *error)
{
    if (rate > 0)
        return true;
    if (startError.isEmpty()) {
        // Pieces of 20 ms: the first sound is on its way that soon.
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 20, nullptr, 0);
        if (r <= 0) {
            startError = QStringLiteral("eSpeak NG cannot start: install the Debian package espeak-ng-data");
        } else {
            rate = r;
            espeak_SetSynthCallback(onSamples);
        }
    }
    if (rate > 0)
        return true;
    if (error)
        *error = startError;
    return false;
}

void putLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

} // namespace

namespace Speech {

QString voiceFor(const QString &word, const QString &transcription)
{
    for (QChar c : word) {
        if (c.script() == QChar::Script_Cyrillic)
            return QStringLiteral("bg");
    }
    // Only a mark at the start counts: "(UK) /wɔːk/" gives en-gb, "/wɔk/ US, /wɔːk/ UK" gives
    // en-us.
    static const QRegularExpression british(QStringLiteral("^\\s*[(\\[]?\\s*(UK|BrE)\\b"));
    return british.match(transcription).hasMatch() ? QStringLiteral("en-gb") : QStringLiteral("en-us");
}

int sampleRate()
{
    QMutexLocker locker(&engineLock);
    return rate;
}

bool start(QString *error)
{
    QMutexLocker locker(&engineLock);
    return startLocked(error);
}

bool synthesize(const QString &text, const QString &voice, const Sink &sink, QString *error)
{
    QMutexLocker locker(&engineLock);
    if (!startLocked(error))
        return false;
    const QByteArray voiceName = voice.toLatin1();
    // en-us and bg are voice names; en-gb is only a language, of the voice "en".
    espeak_VOICE byLanguage{};
    byLanguage.languages = voiceName.constData();
    if (espeak_SetVoiceByName(voiceName.constData()) != EE_OK && espeak_SetVoiceByProperties(&byLanguage) != EE_OK) {
        if (error)
            *error = QStringLiteral("eSpeak NG has no voice '%1'").arg(voice);
        return false;
    }
    // Plain text: the head word is never read as SSML or phoneme input.
    const QByteArray utf8 = text.toUtf8();
    Job job{&sink, false};
    // The size includes the closing zero byte. The Job can live on the stack because synchronous
    // mode returns only after the last callback.
    const espeak_ERROR rc = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                         espeakCHARS_UTF8, nullptr, &job);
    if (rc != EE_OK) {
        if (error)
            *error = QStringLiteral("eSpeak NG could not say the word");
        return false;
    }
    return true;
}

QByteArray wav(const QString &text, const QString &voice, QString *error)
{
    QByteArray samples;
    const bool ok = synthesize(text, voice, [&samples](const qint16 *data, int count) {
        samples.append(reinterpret_cast<const char *>(data), qsizetype(count) * 2);
        return true;
    }, error);
    if (!ok)
        return QByteArray();
    const quint32 sampleRate = quint32(Speech::sampleRate());
    QByteArray out;
    out.append("RIFF");
    // 36 is the header after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's head. 1000 samples give 2036.
    putLe(out, quint32(36 + samples.size()), 4);
    out.append("WAVEfmt ");
    putLe(out, 16, 4);
    putLe(out, 1, 2); // PCM
    putLe(out, 1, 2); // mono
    putLe(out, sampleRate, 4);
    putLe(out, sampleRate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out.append("data");
    putLe(out, quint32(samples.size()), 4);
    out.append(samples);
    return out;
}

} // namespace Speech
