#pragma once

#include <string>
#include <string_view>

// Texts in the launcher are bytes: mostly UTF-8, but settings, profiles and file names shared
// with Windows are often cp1252. The windows hold UTF-16. These two carry a text between the two
// without losing a byte, whatever the bytes are:
//  - a valid UTF-8 sequence is its character;
//  - any other byte (0x80 and up) is its cp1252 character (Latin-1 where cp1252 has none)
//    followed by kByteMark, an invisible mark that joins it as an accent would. The player reads
//    "café" for the bytes "caf\xE9", and the byte comes back out as 0xE9.
// The mark's own UTF-8 right after one of those characters would read as such a pair on the way
// back, so it is shown as its two bytes instead: every byte string comes back unchanged. Text
// the player types goes back as UTF-8; only a mark typed after such a character reads otherwise.
namespace platform {

// U+034F COMBINING GRAPHEME JOINER: no glyph, and the cursor steps over it with the character
// before it.
inline constexpr char16_t kByteMark = u'\u034F';

std::u16string textForDisplay(std::string_view bytes);
std::string bytesFromDisplay(std::u16string_view text);

// The character a byte of 0x80 and up is shown as.
char16_t characterForByte(unsigned char byte);
// The byte a character shows before kByteMark, or -1 when it shows none.
int byteForCharacter(char16_t character);

} // namespace platform
