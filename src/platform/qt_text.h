#pragma once

#include <QString>

#include <string>
#include <string_view>

// Text is UTF-8 bytes in the launcher and QString only inside the windows.
inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string fromQString(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}
