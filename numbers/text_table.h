#pragma once
// The program's indexed fixed texts: messages, report labels, colour names and the help
// texts of the controls. Index 0 and indices outside the table have no text.

#include <cstdint>
#include <span>
#include <string>

namespace zel {

constexpr int kTextCount = 203;

// Indices of the texts that code uses by name; help texts are referred to by number.
enum TextIndex : int {
    TX_NONE = 0,
    TX_READY = 1,
    TX_CRLF = 2,
    TX_TAB = 3,
    TX_SPACE = 4,
    TX_TAB_AT = 5,
    TX_AT = 6,
    TX_STAR = 7,
    TX_SLASH = 8,
    TX_CANT_DELETE = 9,
    TX_CANT_OPEN = 10,
    TX_CANT_CREATE = 11,
    TX_REGISTRY_KEY = 12,
    TX_NO_MEMORY = 13,
    TX_MESSAGE_HEAD = 14,
    TX_MESSAGE_TAIL = 15,
    TX_XMAX = 16,
    TX_XMIN = 17,
    TX_YMAX = 18,
    TX_YMIN = 19,
    TX_X = 20,
    TX_Y = 21,
    TX_MISC_TDEC = 22,
    TX_THEX = 23,
    TX_TFLT = 24,
    TX_TIME = 25,
    TX_TSTR = 26,
    TX_TSTR_END = 27,
    TX_NO_MISC = 28,
    TX_ITERATIONS_MIN = 29,
    TX_ITERATIONS_MAX = 30,
    TX_INTERNAL_ERRORS = 31,
    TX_URGENT_TITLE = 32,
    TX_ZEL = 33,
    TX_INFO_TITLE = 34,
    TX_NO_OBJECT = 35,
    TX_OBJECT_SELECTED = 36,
    TX_FLAGS = 37,
    TX_MASKS = 38,
    TX_NO_FLAGS = 39,
    TX_UNKNOWN_BITS = 40,
    TX_MISC_FLT = 41,
    TX_MISC_INT = 42,
    TX_WEIGHTS_FOR = 43,
    TX_TOP = 44,
    TX_MIDDLE = 45,
    TX_BOTTOM = 46,
    TX_SUM = 47,
    TX_INCREASE = 48,
    TX_DECREASE = 49,
    TX_ALL = 50,
    TX_BLUE = 51,
    TX_GREEN = 52,
    TX_CYAN = 53,
    TX_RED = 54,
    TX_MAGENTA = 55,
    TX_YELLOW = 56,
    TX_HIT = 57,
    TX_DRAG = 58,
    TX_REMOVE_MARK = 59,
    TX_COLOR_RESET = 60,
    TX_NO_ROOM = 61,
    TX_SET_MARK = 62,
    TX_INVALID_FORMAT = 79,
    TX_UNSUPPORTED_VERSION = 80,
    TX_UNKNOWN_ITEM = 81,
    TX_NO_FOLDER = 100,
    TX_FILE_EXISTS = 101,
    TX_CANT_OPEN_FILE = 102,
    TX_INVALID_PATH = 103,
    TX_NO_FREE_SPACE = 104,
    TX_BUSY = 105,
    TX_WRITE_ERROR = 106,
    TX_GUARD = 201,
    TX_END = 202,
};

// The text of index; "" for 0 and for indices outside 0..202.
const char* Text(int index);

// A colour 0x00BBGGRR as "r:RRR g:GGG b:BBB s:SSS", s being the integer mean of the three
// bytes; written like FormatInt, returning the position of the terminating zero.
char* ColorText(std::span<char> dst, uint32_t color);
std::string ColorText(uint32_t color);

}  // namespace zel
