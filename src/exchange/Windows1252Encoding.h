// windows-1252 for libxml2, the program's own on every platform: a libxml2
// built without iconv (the Windows build) knows no windows-1252, and on Linux
// glibc's iconv is what knew it. The handler does what glibc's converter does,
// byte for byte:
//   - reading, bytes 0x80-0xFF become the characters of the code page
//     (text/Windows1252.h); the five bytes it leaves undefined (0x81, 0x8D,
//     0x8F, 0x90, 0x9D) are refused, and libxml2 reports "input conversion
//     failed due to input error, bytes ..." as it did with iconv;
//   - writing, a character the code page cannot hold is handed back to
//     libxml2 (-2), which writes it as a character reference; the Unicode tag
//     characters U+E0000-U+E007F are dropped without a trace, as glibc drops
//     them; U+0081 and the other controls of the undefined bytes are not held.
// Not part of the exchange layer's contract (Document.h is).
#pragma once

namespace puente::xml {

// Registers the handler under the name WINDOWS-1252, with CP1252 and MS-ANSI
// (glibc's other names for it) as aliases; libxml2 compares names without
// regard to case. Called once, by ensureInitialized, after xmlInitParser.
void registerWindows1252Encoding();

// The handler's two functions, in libxml2's contract
// (xmlCharEncodingInputFunc, xmlCharEncodingOutputFunc): they convert from
// `in` (*inlen bytes) to `out` (room for *outlen bytes), set *inlen to the
// bytes consumed and *outlen to the bytes written, and give *outlen, or -1
// when `out` is full before `in` is consumed, or -2 at a byte (reading) or a
// character (writing) that cannot be converted, or (writing) -3 when `in`
// ends inside a UTF-8 sequence that may be completed by what follows; a
// null `in` converts nothing.

// windows-1252 to UTF-8.
int windows1252ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen);
// UTF-8 to windows-1252.
int utf8ToWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen);

}  // namespace puente::xml
