#include "numbers/text_table.h"

#include <array>

#include "model/colour_ref.h"
#include "numbers/format.h"

namespace zel {

namespace {

constexpr std::array<const char*, kTextCount> kTexts = {
    "",  // 0
    "Ready",  // 1
    "\r\n",  // 2
    "\t",  // 3
    " ",  // 4
    "\t@",  // 5
    "@",  // 6
    "*",  // 7
    "/",  // 8
    "Can't delete ",  // 9
    "Can't open ",  // 10
    "Can't create ",  // 11
    "key HKEY_CURRENT_USER\\Software",  // 12
    " work buffer - no memory. Error: ",  // 13
    "\r\n\t  -------- Message ----------------------------\r\n",  // 14
    "\r\n\t  ----------------------------------------------------\r\n\r\n",  // 15
    "Xmax:\t",  // 16
    "\tXmin:\t",  // 17
    "\r\nYmax:\t",  // 18
    "\tYmin:\t",  // 19
    "\r\nX:\t",  // 20
    "\r\nY:\t",  // 21
    "\r\n\r\n-------- Misc -------------------------\r\nTdec\t",  // 22
    "\tThex\t",  // 23
    "\r\nTflt\t",  // 24
    "\tTime\t",  // 25
    "\r\nTstr\t->",  // 26
    "<-",  // 27
    "\r\n\r\n\t",  // 28
    "\r\nIterations min\t",  // 29
    "\t\tIterations max\t",  // 30
    "\r\nInternal errors: ",  // 31
    "Urgent - Zel",  // 32
    "Zel",  // 33
    "Zel current object info",  // 34
    "No object selected ident: ",  // 35
    " - object selected ident: ",  // 36
    "Flags:",  // 37
    "Masks:",  // 38
    "\tNo flags",  // 39
    "\tUnknown:\t",  // 40
    "Misc flt\t",  // 41
    "Misc int\t",  // 42
    "Weights for:",  // 43
    "Top\t",  // 44
    "Middle\t",  // 45
    "Bottom\t",  // 46
    "\tS:\t",  // 47
    "increase ",  // 48
    "decrease ",  // 49
    "all",  // 50
    "Blue",  // 51
    "Green",  // 52
    "Cyan",  // 53
    "Red",  // 54
    "Magneta",  // 55
    "Yellow",  // 56
    "Hit",  // 57
    "Drag ",  // 58
    "Remove mark",  // 59
    "Color reset",  // 60
    "No room",  // 61
    "Set mark",  // 62
    "Create a new document",  // 63
    "Open an existing document",  // 64
    "Save the active document",  // 65
    "Create bitmap file",  // 66
    "Previous picture",  // 67
    "Next picture",  // 68
    "Select current picture",  // 69
    "Refresh view",  // 70
    "Fill selected region with active palette",  // 71
    "Active palette",  // 72
    "Active palette value counter",  // 73
    "Value counter's spin",  // 74
    "Level counter's spin",  // 75
    "Active palette level counter",  // 76
    "Toggle Bottom/Middle/Top level counters & colors",  // 77
    "Picture/palette locator",  // 78
    "Invalid document format ",  // 79
    "Unsupported document version ",  // 80
    "Unknown document item ",  // 81
    "Restore deleted pictures from first to last",  // 82
    "Restore deleted pictures from last to first",  // 83
    "Delete all pictures",  // 84
    "Erase all pictures",  // 85
    "Erase all deleted pictures",  // 86
    "Unerase last picture",  // 87
    "Exit dialog",  // 88
    "Delete selected picture",  // 89
    "Erase selected picture",  // 90
    "Cancel",  // 91
    "Unknown ",  // 92
    "Current method name & ident ",  // 93
    "Edit parameter field",  // 94
    "Minimal value of selected parameter",  // 95
    "Maximal value of selected parameter",  // 96
    "Exit & redraw picture",  // 97
    "Select parameter for editing",  // 98
    "Cancel",  // 99
    "No such directory. Create ? ",  // 100
    "File already exists. Overwrite it ? ",  // 101
    "Can't open file. ",  // 102
    "Invalid path. ",  // 103
    "No free space on disk. ",  // 104
    "Busy. ",  // 105
    "Write disk error. ",  // 106
    "Bitmap file name",  // 107
    "Horizontal axis pixels",  // 108
    "Horizontal value spin",  // 109
    "Vertical axis pixels",  // 110
    "Vertical value spin",  // 111
    "Progress bar",  // 112
    "Yes/Continue",  // 113
    "No/Stop",  // 114
    "Begin/Stop bitmap creating",  // 115
    " Approx time reminder",  // 116
    "Cancel",  // 117
    "Use file for save/restore active palette",  // 118
    "Use fast edit memory buffer",  // 119
    "Enable \"Base\" option",  // 120
    "Enable additional information feature",  // 121
    "Save current Zel window position & size",  // 122
    "Change palette controls flat/button style",  // 123
    "Flat toolbar style",  // 124
    "Large palette bar size",  // 125
    "Large controls of palette dialog",  // 126
    "Set annonce picture to default",  // 127
    "Set annonce picture to \"rised\"",  // 128
    "Set annonce picture to \"sunken\"",  // 129
    "Set annonce picture to \"dark\"",  // 130
    "Set annonce picture to \"design\"",  // 131
    "Set annonce picture to monitor desktop",  // 132
    "Set annonce picture to current picture",  // 133
    "Register application & current settings",  // 134
    "Unregister application",  // 135
    "Cancel",  // 136
    "Rotate palette color pane",  // 137
    "Change number of colors",  // 138
    "Save active palette as set1",  // 139
    "Save active palette as set2",  // 140
    "Save active palette as set3",  // 141
    "Save active palette as set4",  // 142
    "Load set1 to active palette",  // 143
    "Load set2 to active palette",  // 144
    "Load set3 to active palette",  // 145
    "Load set4 to active palette",  // 146
    "Last used active palette",  // 147
    "Last active palette of document",  // 148
    "Reset active palette",  // 149
    "Calculator",  // 150
    "Enable/Disable upper color as upper top color",  // 151
    "Maximum iterations",  // 152
    "Select upper color",  // 153
    "Change maximum iterations",  // 154
    "Enable/Disable top level",  // 155
    "Enable/Disable interpolation of top level colors",  // 156
    "Select top level color pane",  // 157
    "Top level value",  // 158
    "Change top level value",  // 159
    "Enable/Disable interpolation of middle level colors",  // 160
    "Select middle level color pane",  // 161
    "Middle level cycle",  // 162
    "Change middle level cycle",  // 163
    "Enable/Disable bottom level",  // 164
    "Enable/Disable interpolation of bottom level colors",  // 165
    "Select bottom level color pane",  // 166
    "Bottom level value",  // 167
    "Change bottom level value",  // 168
    "Enable/Disable offset",  // 169
    "Offset value",  // 170
    "Change offset value",  // 171
    "Expansion value",  // 172
    "Change expansion value",  // 173
    "Enable/Disable border",  // 174
    "Select border color",  // 175
    "Border width",  // 176
    "Change border width",  // 177
    "Enable/Disable antialiasing filter",  // 178
    "2D antialiasing",  // 179
    "Weak 3D antialiasing",  // 180
    "Strong 3D antialiasing",  // 181
    "Enable/Disable 2D smooth filter",  // 182
    "Filter strength",  // 183
    "Enable/Disable \"Makh\" filter",  // 184
    "Filter strength",  // 185
    "Enable/Disable \"Base\" feature",  // 186
    "Change horizontal center position",  // 187
    "Change vertical center position",  // 188
    "Horizontal base center position",  // 189
    "Vertical base center position",  // 190
    "Z-value at base center",  // 191
    "Get base center position from locator",  // 192
    "Change  Z-value at base center",  // 193
    "Parabolic sunken base",  // 194
    "Hyperbolic sunken base",  // 195
    "Hyperbolic rised base",  // 196
    "Parabolic rised base",  // 197
    "Circle/Ellipse base",  // 198
    "Show/Hide calculator",  // 199
    "Exit dialog",  // 200
    "Guard_of_list",  // 201
    "End_of_list",  // 202
};

// Three digits with leading zeros.
constexpr uint32_t kColorByteFlags = FMT_FILL | 3;

}  // namespace

const char* Text(int index)
{
    if (index < 0 || index >= kTextCount)
        return "";
    return kTexts[std::size_t(index)];
}

char* ColorText(std::span<char> dst, uint32_t color)
{
    const auto [red, green, blue] = SplitColour(color);
    const struct {
        const char* label;
        int32_t value;
    } parts[] = {{"r:", red}, {" g:", green}, {" b:", blue}, {" s:", (red + green + blue) / 3}};
    char* const end = dst.data() + dst.size();
    char* p = dst.data();
    for (const auto& part : parts) {
        p = CopyText(part.label, {p, end});
        p = FormatInt({p, end}, part.value, kColorByteFlags);
    }
    return p;
}

std::string ColorText(uint32_t color)
{
    std::array<char, 32> text{};
    ColorText(text, color);
    return text.data();
}

}  // namespace zel
