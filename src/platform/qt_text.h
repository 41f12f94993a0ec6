#pragma once

#include "platform/text_bytes.h"

#include <QFile>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <string>
#include <string_view>

// Text is bytes in the launcher and QString only inside the windows; the bytes come back out of
// a window as they went in, and the ones that are not UTF-8 read as cp1252 (see text_bytes.h).
inline QString toQString(std::string_view text)
{
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    std::u16string shown = platform::textForDisplay(text);
    return QString::fromUtf16(shown.data(), qsizetype(shown.size()));
}

inline std::string fromQString(const QString& text)
{
    QStringView view(text);
    return platform::bytesFromDisplay(std::u16string_view(view.utf16(), size_t(view.size())));
}

// A path handed to Qt's own file functions, and one they hand back, go in Qt's file-name
// encoding, which those functions undo.
inline QString toQtPath(std::string_view path)
{
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

inline std::string fromQtPath(const QString& path)
{
    QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), size_t(bytes.size()));
}
