#include "sources.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

namespace SourceFiles {

bool readAll(const QString &path, QByteArray *data, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *data = file.readAll();
    return true;
}

bool readGzip(const QString &path, QByteArray *data, QString *error)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    data->clear();
    char buffer[1 << 16];
    for (;;) {
        const int n = gzread(file, buffer, sizeof buffer);
        if (n < 0) {
            int code = 0;
            *error = QStringLiteral("%1 is not a readable gzip file: %2").arg(path, QString::fromUtf8(gzerror(file, &code)));
            gzclose(file);
            return false;
        }
        if (n == 0)
            break;
        data->append(buffer, n);
    }
    gzclose(file);
    return true;
}

QStringList lines(const QByteArray &utf8)
{
    QString text = QString::fromUtf8(utf8);
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

} // namespace SourceFiles

QStringList missingSources(const SourcePaths &paths)
{
    struct Need {
        QString path;
        const char *package;
        const char *dictionary;
    };
    const QList<Need> needs = {
        {paths.freeDict + QStringLiteral(".index"), "dict-freedict-eng-bul", "dictionaries English / Bulgarian and Bulgarian / English"},
        {QFileInfo::exists(paths.freeDict + QStringLiteral(".dict")) ? paths.freeDict + QStringLiteral(".dict")
                                                                     : paths.freeDict + QStringLiteral(".dict.dz"),
         "dict-freedict-eng-bul", "dictionaries English / Bulgarian and Bulgarian / English"},
        {paths.computerTerms, "bgoffice-computer-terms", "dictionaries English / Bulgarian and Bulgarian / English"},
        {paths.englishWords, "wamerican", "inflected forms of the English Dictionary"},
        {paths.hunspell + QStringLiteral(".aff"), "hunspell-bg", "dictionary Bulgarian Dictionary"},
        {paths.hunspell + QStringLiteral(".dic"), "hunspell-bg", "dictionary Bulgarian Dictionary"},
        {paths.bulgarianWords, "wbulgarian", "inflected forms of the Bulgarian Dictionary"},
        {paths.thesaurus, "mythes-bg", "dictionary Bulgarian Thesaurus"},
        {paths.cmuDict, "festlex-cmu", "transcriptions of the English words"},
    };
    QList<Need> all = needs;
    for (const char *pos : {"noun", "verb", "adj", "adv"}) {
        for (const char *file : {"/index.%1", "/data.%1", "/%1.exc"}) {
            all.append({paths.wordNet + QString::fromLatin1(file).arg(QLatin1String(pos)), "wordnet-base",
                        "dictionary English Dictionary"});
        }
    }
    QStringList messages;
    QStringList reported;
    for (const Need &need : std::as_const(all)) {
        if (QFileInfo(need.path).isFile() || reported.contains(QLatin1String(need.package)))
            continue;
        reported.append(QLatin1String(need.package));
        messages.append(QStringLiteral("%1 is missing: install the Debian package %2 (it feeds the %3)")
                            .arg(need.path, QLatin1String(need.package), QLatin1String(need.dictionary)));
    }
    return messages;
}
