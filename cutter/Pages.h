#pragma once
// What the help and about pages show: pictures of text at fixed places, in fixed colours.
// Every front end draws them from here.

namespace pages {

struct Colour {
    unsigned char r, g, b;
};

// Each at 4.5 : 1 or more against the page's light ground.
inline constexpr Colour kHeading{44, 123, 14};
inline constexpr Colour kLine{105, 82, 2};
inline constexpr Colour kMagenta{200, 3, 156};

// One line of the help page; a heading has a small ball before it.
struct HelpLine {
    const char* name;
    int left, top, width, height;
    const char* text;  // nullptr: the tip, a heading and an introduction in two colours
    bool heading;
};

inline constexpr HelpLine kHelp[] = {
    {"Image10", 8, 2, 71, 17, "切割文件", true},
    {"Image18", 22, 18, 107, 17, "1. 选择要切割文件", false},
    {"Image19", 22, 34, 121, 15, "2. 选择文件保存位置", false},
    {"Image20", 22, 50, 160, 15, "3. 选择切割生成文件的容量", false},
    {"Image21", 22, 66, 108, 15, "4. 点“切割”按钮", false},
    {"Image16", 8, 92, 70, 16, "合并文件", true},
    {"Image22", 22, 108, 209, 14, "1. 选择待合并的第一个文件（.001）", false},
    {"Image23", 22, 124, 121, 14, "2. 选择文件保存位置", false},
    {"Image24", 22, 140, 250, 14, "3. 如果合并后删除切割文件，在复选框打勾", false},
    {"Image25", 22, 156, 107, 14, "4. 按“合并”按钮", false},
    {"Image17", 8, 181, 204, 15, nullptr, true},
    {"Image26", 22, 197, 244, 15, "Copy/b <file.001>+...+<file.xxx>  <file.ext>", false},
    {"Image27", 22, 213, 292, 15, "切割后的nf文件保存原文件扩展名，不是合并必需", false},
};
inline constexpr const char* kTipHeading = "提示";
inline constexpr const char* kTipText = "DOS下使用以下命令合并";
// The line in a Latin sans face instead of the Song one.
inline constexpr const char* kCommandLine = "Image26";

// One line of the about page, drawn at its natural size in a box of boxWidth.
struct AboutLine {
    const char* name;
    int top, boxWidth, width, height;
    const char* text;
    Colour colour;
};

inline constexpr AboutLine kAbout[] = {
    {"Image9", 16, 209, 209, 20, "Kolvi文件切割器1.31Beta版", {1, 27, 101}},
    {"Image11", 56, 97, 89, 21, "作者：Kolvi 开发组", {111, 63, 1}},
    {"Image13", 96, 161, 159, 24, "软件类型：自由软件", {108, 1, 121}},
    {"Image14", 136, 233, 227, 22, "用途：将大文件切割成小文件", {8, 125, 2}},
    {"Image15", 176, 217, 217, 18, "E-mail：kolvi@example.org", {0, 0, 255}},
};

}  // namespace pages
