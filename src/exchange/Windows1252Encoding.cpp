#include "exchange/Windows1252Encoding.h"

#include "text/Windows1252.h"

#include <libxml/encoding.h>

#include <cstdint>

namespace puente::xml {

namespace {

// The Unicode tag characters, which glibc's converters skip when writing an
// 8-bit code page (glibc's UNICODE_TAG_HANDLER).
constexpr bool isTagCharacter(char32_t c) { return c >= 0xE0000 && c <= 0xE007F; }

}  // namespace

int windows1252ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    if (out == nullptr || outlen == nullptr || inlen == nullptr) return -1;
    if (in == nullptr) {
        *outlen = 0;
        *inlen = 0;
        return 0;
    }
    const unsigned char* p = in;
    const unsigned char* const end = in + *inlen;
    unsigned char* o = out;
    unsigned char* const outEnd = out + *outlen;
    int result = 0;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            if (o == outEnd) {
                result = -1;
                break;
            }
            *o++ = b;
            ++p;
            continue;
        }
        if (windows1252::IsUndefined(b)) {
            result = -2;  // *inlen stops at the byte, as iconv's EILSEQ leaves it
            break;
        }
        const char16_t c = windows1252::kUpperHalf[b - 0x80];
        if (c < 0x800) {
            if (outEnd - o < 2) {
                result = -1;
                break;
            }
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            if (outEnd - o < 3) {
                result = -1;
                break;
            }
            *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        ++p;
    }
    *inlen = static_cast<int>(p - in);
    *outlen = static_cast<int>(o - out);
    return result < 0 ? result : *outlen;
}

// The UTF-8 is read as glibc reads it: a sequence is refused (-2) when its
// first byte cannot start one (0x80-0xC1, 0xFE, 0xFF), a following byte is no
// continuation byte, it is longer than needed, it encodes a surrogate or it
// has the old five- or six-byte form (first byte 0xF8-0xFD); at the end of
// `in`, a sequence cut short whose bytes so far are continuation bytes waits
// for the rest (-3), whatever form its first byte announces.
int utf8ToWindows1252(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
    if (out == nullptr || outlen == nullptr || inlen == nullptr) return -1;
    if (in == nullptr) {  // libxml2's initialisation call: nothing to write first
        *outlen = 0;
        *inlen = 0;
        return 0;
    }
    const unsigned char* p = in;
    const unsigned char* const end = in + *inlen;
    unsigned char* o = out;
    unsigned char* const outEnd = out + *outlen;
    int result = 0;
    while (p < end) {
        const unsigned char lead = *p;
        char32_t c;
        int length;
        if (lead < 0x80) {
            c = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            c = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F;
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07;
            length = 4;
        } else if (lead >= 0xF8 && lead <= 0xFD) {
            c = 0;  // the old five- and six-byte forms: never a character
            length = lead < 0xFC ? 5 : 6;
        } else {
            result = -2;
            break;
        }
        if (end - p < length) {
            const unsigned char* q = p + 1;
            while (q < end && (*q & 0xC0) == 0x80) ++q;
            result = q == end ? -3 : -2;
            break;
        }
        int i = 1;
        for (; i < length && (p[i] & 0xC0) == 0x80; ++i) c = (c << 6) | (p[i] & 0x3F);
        if (i < length || length > 4 || (length > 2 && (c >> (5 * length - 4)) == 0) || (c >= 0xD800 && c <= 0xDFFF)) {
            result = -2;
            break;
        }
        // A whole character waits for room first, even one that would write
        // nothing or be refused (glibc converts through UCS-4 and stops
        // before it looks at the character).
        if (o == outEnd) {
            result = -1;
            break;
        }
        if (isTagCharacter(c)) {
            p += length;
            continue;
        }
        const int byte = windows1252::ByteFor(c);
        if (byte < 0) {
            result = -2;  // libxml2 writes it as a character reference
            break;
        }
        *o++ = static_cast<unsigned char>(byte);
        p += length;
    }
    *inlen = static_cast<int>(p - in);
    *outlen = static_cast<int>(o - out);
    return result < 0 ? result : *outlen;
}

void registerWindows1252Encoding() {
    xmlNewCharEncodingHandler("WINDOWS-1252", &windows1252ToUtf8, &utf8ToWindows1252);
    xmlAddEncodingAlias("WINDOWS-1252", "CP1252");
    xmlAddEncodingAlias("WINDOWS-1252", "MS-ANSI");
}

}  // namespace puente::xml
