#pragma once

#include <QObject>
#include <QString>

class QThread;

// Says head words aloud, off the GUI thread: a thread of its own makes the
// samples with eSpeak NG and plays them through ALSA as they come, so the
// window never waits for either. The sound device is "default", or the one
// LEXMERE_AUDIO_DEVICE names.
class SpeechPlayer : public QObject {
    Q_OBJECT

public:
    explicit SpeechPlayer(QObject *parent = nullptr);
    ~SpeechPlayer() override;

    // Known once the thread has looked for a sound device (availabilityKnown).
    bool isAvailable() const { return available; }
    // Why nothing can be said, for the speaker's tooltip; empty when it can.
    QString unavailableReason() const { return reason; }

public slots:
    // Says text in the eSpeak NG voice; a word still being said is cut off.
    void say(const QString &text, const QString &voice);

signals:
    void availabilityKnown(bool available);
    // The first samples of a word reached the sound device.
    void started();
    void failed(const QString &message);

private:
    class Worker;
    QThread *thread;
    Worker *worker;
    bool available = false;
    QString reason = tr("Looking for a sound device\u2026");
};
