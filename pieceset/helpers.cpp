/*
 * Builds target paths and folder chains, sizes a progress bar's step per transfer block, and asks
 * before a read-only file is changed. The dialog overload of ConfirmReadOnly only words the
 * question and passes it, as a callable, to the other overload, which reads the attributes, asks,
 * and then clears the flag or leaves it.
 */
#include "pieceset/helpers.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace kolvi {

std::string TargetPath(const std::string& folder, const std::string& path) {
    std::string name = ExtractFileName(path);
    if (folder.empty()) return name;
    if (EndsWithDelimiter(folder)) return folder + name;
    return folder + PathDelimiter() + name;
}

void MakeFolderChain(const std::string& folder) {
    if (folder.empty()) return;
    auto visit = [](const std::string& prefix) {
        if (!DirectoryExists(prefix)) CreateDir(prefix);  // failures show later, at the file
    };
    for (std::string::size_type i = 0; i < folder.size(); ++i) {
        // For "a/b/c" the loop visits "a/" and then "a/b/"; the call after it adds "a/b/c".
        if (IsPathDelimiter(folder[i])) visit(folder.substr(0, i + 1));
    }
    visit(folder);
}

void SetProgressStep(Progress& bar, std::int64_t total, std::int32_t block) {
    // block must not be zero. For example, total 1000000 and block 524288 give 2 blocks, so a
    // 0..100 bar steps by 50.
    std::int64_t blocks = total / block + 1;
    std::int64_t step = (bar.Max() - bar.Min()) / blocks;
    bar.SetStep(step == 0 ? 1 : static_cast<int>(step));
}

ReadOnlyAnswer ConfirmReadOnly(Dialogs& dialogs, const std::string& path, OnYes onYes) {
    return ConfirmReadOnly(
        [&] {
            std::string text = "\"" + ExtractFileName(path) + "\"是只读文件，继续吗？";
            return dialogs.Message(MsgKind::Confirmation, MsgButtons::YesNo, text) ==
                   MsgAnswer::Yes;
        },
        path, onYes);
}

ReadOnlyAnswer ConfirmReadOnly(const std::function<bool()>& ask, const std::string& path,
                               OnYes onYes) {
    int attr = FileGetAttr(path);
    if (attr < 0 || !(attr & faReadOnly)) return ReadOnlyAnswer::NotReadOnly;
    if (!ask()) return ReadOnlyAnswer::Kept;
    if (onYes == OnYes::KeepFlag) return ReadOnlyAnswer::Agreed;
    FileSetAttr(path, attr & ~faReadOnly);  // a refusal shows at the following change
    return ReadOnlyAnswer::Cleared;
}

}  // namespace kolvi
