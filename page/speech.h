#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// A head word said by eSpeak NG: the voice for its language, the samples as
// they are made, and a WAV file of them. eSpeak NG keeps one global state, so
// every call here is serialised; the window calls it from its speech thread.
namespace Speech {

// en-us for English, en-gb for an English word whose transcription is marked
// as British ("UK" or "BrE" before it), bg for a word in Cyrillic letters.
QString voiceFor(const QString &word, const QString &transcription);

// Mono 16-bit samples at sampleRate(); 0 until the engine has started.
int sampleRate();

// Starts the engine (loads its data) if it has not started; false, with the
// reason, when it cannot.
bool start(QString *error = nullptr);

// Says text in voice and hands the samples to sink as they come, in pieces
// of a few milliseconds; sink returns false to stop. False, with the reason,
// when the engine or the voice fails.
using Sink = std::function<bool(const qint16 *samples, int count)>;
bool synthesize(const QString &text, const QString &voice, const Sink &sink, QString *error = nullptr);

// The whole speech as a RIFF WAV file (PCM, mono, 16 bits); empty on failure.
QByteArray wav(const QString &text, const QString &voice, QString *error = nullptr);

} // namespace Speech
