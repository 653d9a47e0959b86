/*
 * Speaks words through ALSA on a thread of its own. The player posts queued calls to the worker,
 * whose signals Qt queues back to the player's thread. An atomic counter is shared directly: each
 * new word raises it, and the worker gives up a word whose number is outdated. Preparing the
 * device is posted at construction, so it runs ahead of any word.
 */
#include "ui/speech.h"

#include "page/speech.h"

#include <QAtomicInt>
#include <QThread>

#include <alsa/asoundlib.h>

namespace {
// ALSA writes its configuration's complaints (no sound card) to stderr; the
// speaker's tooltip says what matters.
void quietAlsa(const char *, int, const char *, int, const char *, ...) {}
} // namespace

// Lives on the speech thread: opens the sound device once, and says each
// word asked for in turn.
class SpeechPlayer::Worker : public QObject {
    Q_OBJECT

public:
    QAtomicInt generation; // a newer word cuts the one being said

    ~Worker() override
    {
        if (pcm)
            snd_pcm_close(pcm);
    }

public slots:
    void prepare()
    {
        QString problem;
        if (!Speech::start(&problem)) {
            emit availability(false, problem);
            return;
        }
        const QByteArray device = qEnvironmentVariableIsSet("LEXMERE_AUDIO_DEVICE")
                                      ? qgetenv("LEXMERE_AUDIO_DEVICE")
                                      : QByteArray("default");
        snd_lib_error_set_handler(quietAlsa);
        int rc = snd_pcm_open(&pcm, device.constData(), SND_PCM_STREAM_PLAYBACK, 0);
        if (rc == 0) {
            // 20 ms periods, at most 100 ms queued: a cut-off word stops soon.
            rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                    unsigned(Speech::sampleRate()), 1, 100000);
        }
        // Opening can succeed and the parameters still fail, so the handle is closed here and
        // nulled, or the destructor would close it twice.
        if (rc < 0) {
            if (pcm)
                snd_pcm_close(pcm);
            pcm = nullptr;
            emit availability(false, tr("No audio output: %1").arg(QString::fromLocal8Bit(snd_strerror(rc))));
            return;
        }
        emit availability(true, QString());
    }

    void say(const QString &text, const QString &voice, int wanted)
    {
        // If requests 1, 2 and 3 are queued before the first one runs, the counter is at 3: the
        // first two return here and the third is spoken.
        if (!pcm || wanted != generation.loadRelaxed())
            return;
        bool first = true;
        QString problem;
        const bool ok = Speech::synthesize(text, voice, [&](const qint16 *samples, int count) {
            if (wanted != generation.loadRelaxed())
                return false;
            // A write may take fewer frames than offered. In mono a frame is one sample, so after
            // 300 of 480 the loop offers the other 180.
            while (count > 0) {
                snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples, snd_pcm_uframes_t(count));
                // A recovered underrun gives 0, so the same samples are offered again; an error
                // that stays negative ends the callback.
                if (n < 0)
                    n = snd_pcm_recover(pcm, int(n), 1);
                if (n < 0)
                    return false;
                if (first) {
                    first = false;
                    emit started();
                }
                samples += n;
                count -= int(n);
            }
            return true;
        }, &problem);
        if (!ok)
            emit failed(problem);
        else if (wanted == generation.loadRelaxed())
            snd_pcm_drain(pcm);
        else
            snd_pcm_drop(pcm);
        // Drain and drop both leave the device stopped; without this the next word's first write
        // would fail.
        snd_pcm_prepare(pcm);
    }

signals:
    void availability(bool available, const QString &reason);
    void started();
    void failed(const QString &message);

private:
    snd_pcm_t *pcm = nullptr;
};

SpeechPlayer::SpeechPlayer(QObject *parent)
    : QObject(parent)
    , thread(new QThread)
    , worker(new Worker)
{
    thread->setObjectName(QStringLiteral("speech"));
    worker->moveToThread(thread);
    connect(worker, &Worker::availability, this, [this](bool ok, const QString &why) {
        available = ok;
        reason = why;
        emit availabilityKnown(ok);
    });
    connect(worker, &Worker::started, this, &SpeechPlayer::started);
    connect(worker, &Worker::failed, this, &SpeechPlayer::failed);
    // Deletes the worker on the speech thread as that ends, so the device is closed there too.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    thread->start();
    QMetaObject::invokeMethod(worker, &Worker::prepare, Qt::QueuedConnection);
}

SpeechPlayer::~SpeechPlayer()
{
    // Outdates the word being said, so that wait need not last until its end.
    worker->generation.fetchAndAddRelaxed(1);
    thread->quit();
    thread->wait();
    delete thread;
}

void SpeechPlayer::say(const QString &text, const QString &voice)
{
    if (text.isEmpty())
        return;
    // The add returns the old value: a counter at 4 becomes 5, and this word gets 5.
    const int wanted = worker->generation.fetchAndAddRelaxed(1) + 1;
    QMetaObject::invokeMethod(worker, [this, text, voice, wanted] { worker->say(text, voice, wanted); },
                              Qt::QueuedConnection);
}

#include "speech.moc"
