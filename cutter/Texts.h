/*
 * Plain constants in namespace texts, grouped by the page, command or run condition that shows
 * them. Handlers pass whole messages straight to Warn, as the split command does. Many messages
 * are instead joined from parts: an opening fragment, a quoted file name or figure, and a closing
 * fragment, in the order the sample sentences above each group show.
 */
#pragma once
// Every text the main window shows, side by side.

namespace texts {

inline constexpr const char* kAppTitle = "Kolvi文件切割器";
inline constexpr const char* kCaption = "Kolvi文件切割器1.31beta";

inline constexpr const char* kSplitTab = "切割文件";
inline constexpr const char* kMergeTab = "合并文件";
inline constexpr const char* kHelpTab = "帮    助";
inline constexpr const char* kAboutTab = "关    于";

inline constexpr const char* kChooseFile = "选择文件";
inline constexpr const char* kSaveLocation = "保存位置";
inline constexpr const char* kPieceSize = "每块容量";
inline constexpr const char* kPieceCount = "切割块数";
inline constexpr const char* kFileSize = "文件容量";
inline constexpr const char* kExtension = "扩展名";
// What a screen reader calls the progress bar.
inline constexpr const char* kProgress = "进度";

// The character after '&' is the label's access key.
inline constexpr const char* kOpen = "打开(&O)...";
inline constexpr const char* kChoose = "选择(&S)...";
inline constexpr const char* kUnitChoice = "单位选择";
inline constexpr const char* kSplit = "切  割(&C)";
inline constexpr const char* kMerge = "合  并(&A)";
inline constexpr const char* kDeleteAfter = "合并后删除切割文件";

// Filter text is written as description|pattern. PageControl1Change swaps between these two, so
// that on the merge page the open dialog lists only .001 files.
inline constexpr const char* kAllFilesFilter = "所有文件(*.*)|*.*";
inline constexpr const char* kFirstPieceFilter = "001文件(*.001)|*.001";

// Split page
inline constexpr const char* kInvalidSize = "容量无效";

// Split command
inline constexpr const char* kZeroByteFile = "不能切割零字节文件！";
// kEmptyInputMerge differs from this text only by its closing full-width exclamation mark.
inline constexpr const char* kEmptyInput = "输入不能为空";
inline constexpr const char* kNoSuchFile = "该文件不存在";
// Button3Click also clears the piece-size field after showing this warning.
inline constexpr const char* kZeroPieceSize = "每块容量不能为零！";
// Button3Click shows this warning when the piece-count caption reads more than 999.
inline constexpr const char* kAtMost999 = "生成文件最多为999个!";
inline constexpr const char* kTooManyPieces = "生成文件数目过多，继续吗？";
// kFile opens the messages about one named file, with the quoted name after it and a closing
// fragment such as kExistsOverwrite, kReadOnlyAbort or kChangedDuringMerge.
inline constexpr const char* kFile = "文件";
inline constexpr const char* kExistsOverwrite = "已存在,覆盖吗?";
inline constexpr const char* kCancelled = "操作取消";
inline constexpr const char* kSplitDone = "文件切割完毕";
inline constexpr const char* kReadOnlyAbort = "为只读,不能被覆盖!操作中止";
inline constexpr const char* kSameAsSource = "目标文件不能与源文件名称相同!";

// Merge command
inline constexpr const char* kEmptyInputMerge = "输入不能为空！";
inline constexpr const char* kChoose001 = "请选择扩展名为\"001\"的文件";
inline constexpr const char* kExtDiffers = "扩展名与切割前扩展名不一致，确定修改吗？";
inline constexpr const char* kIllegalExt = "非法的扩展名!";
inline constexpr const char* kSourceMissing = "源文件不存在！";
inline constexpr const char* kOutputExists = "该文件已存在，覆盖吗？";
// kCancelled, kCancelledFull and kCancelledAscii differ only in their closing mark: none,
// full-width and ASCII.
inline constexpr const char* kCancelledFull = "操作取消！";
inline constexpr const char* kCancelledAscii = "操作取消!";
inline constexpr const char* kWriteFailed = "文件写入失败!";
inline constexpr const char* kMergeDone = "文件合并成功";

// A run's files changing under it
inline constexpr const char* kSourceChanged = "源文件在切割时被改动,已按开始时的大小切割!";
inline constexpr const char* kSourceShort = "源文件可读数据少于文件大小,切割中止!";
inline constexpr const char* kChangedDuringMerge = "在合并时被改动,合并中止!";  // after 文件"name"
// 文件合并成功，但未能删除切割文件"movie.001"及其后的切割文件。
inline constexpr const char* kMergeDoneNotDeleted = "文件合并成功，但未能删除切割文件";
// Comes after kMergeDoneNotDeleted and the quoted name of the first piece that was not deleted.
inline constexpr const char* kNotDeletedAfter = "及其后的切割文件。";
// The medium and other runs
inline constexpr const char* kSetBusy = "这组切割文件正在被另一个切割或合并使用,请等它结束后再试!";
// 保存位置的文件系统(vfat)中单个文件最大为4096.00 MB，每块容量超过了这个限制！
inline constexpr const char* kFsPrefix = "保存位置的文件系统(";
// The order is kFsPrefix, the file system's name, kFsLargest and the largest size. A split then
// ends with kPieceTooBig, while a merge ends with kOutputTooBig, the merged size and kDoesNotFit.
inline constexpr const char* kFsLargest = ")中单个文件最大为";
inline constexpr const char* kPieceTooBig = "，每块容量超过了这个限制！";
inline constexpr const char* kOutputTooBig = "，合并后的文件(";  // then the size
inline constexpr const char* kDoesNotFit = ")放不下！";
// 保存位置的磁盘空间不足：需要2048.00 MB，只有1024.00 MB可用！
inline constexpr const char* kNoRoom = "保存位置的磁盘空间不足：需要";
// The order is kNoRoom, the needed size, kOnlyFree, the free size and kFreeAfter.
inline constexpr const char* kOnlyFree = "，只有";
inline constexpr const char* kFreeAfter = "可用！";
// 文件切割完毕，但文件夹中还留有旧的切割文件"movie.006"等，合并时会被一起合并！
inline constexpr const char* kSplitDoneStale = "文件切割完毕，但文件夹中还留有旧的切割文件";
// Closes kSplitDoneStale plus the quoted name of the first old piece left behind.
inline constexpr const char* kStaleAfter = "等，合并时会被一起合并！";
// With a manifest the merge refuses them instead: 文件切割完毕，但…"movie.006"等，合并前请删除它们！
inline constexpr const char* kStaleAfterChecked = "等，合并前请删除它们！";
// 文件夹中有旧的切割文件"movie.006"等，它们会被合并到这次切割的文件中，删除吗？
inline constexpr const char* kStaleAsk = "文件夹中有旧的切割文件";
// Joined as kStaleAsk, the quoted name, then this text. The result is a question, so it is
// answered Yes or No.
inline constexpr const char* kStaleAskAfter = "等，它们会被合并到这次切割的文件中，删除吗？";
// A merge with deletion that failed after pieces went: 合并中止：Disk full. ...
inline constexpr const char* kMergeFailed = "合并中止(";
// kMergeFailed ends with an opening bracket and this text starts with the closing one; the
// failure's own text goes between them.
inline constexpr const char* kMergeFailedAfter = ")：文件";
inline constexpr const char* kReadOnlyContinue = "是只读文件，继续吗？";  // after "name"

// The manifest (name.sha256)
// 文件切割完毕，但校验文件"movie.sha256"没有更新，它与这次的切割文件不符，合并前请删除它！
inline constexpr const char* kSplitDoneManifestKept = "文件切割完毕，但校验文件";
// Follows kSplitDoneManifestKept and the quoted manifest name.
inline constexpr const char* kManifestKeptAfter =
    "没有更新，它与这次的切割文件不符，合并前请删除它！";
// 文件切割完毕，但未能写入校验文件"movie.sha256"！
inline constexpr const char* kSplitDoneNoManifest = "文件切割完毕，但未能写入校验文件";
// Only closes kSplitDoneNoManifest and the quoted manifest name.
inline constexpr const char* kNoManifestAfter = "！";
// 校验文件"movie.sha256"第3行有误，不能用它检查切割文件。不检查，继续合并吗？
inline constexpr const char* kManifestDamaged = "校验文件";
inline constexpr const char* kManifestLine = "第";
inline constexpr const char* kManifestLineAfter = "行有误";
inline constexpr const char* kManifestUnreadable = "无法读取或为空";
// kManifestLine, the line number and kManifestLineAfter fill the gap between kManifestDamaged with
// the quoted manifest name and this closing question.
inline constexpr const char* kMergeUnchecked = "，不能用它检查切割文件。不检查，继续合并吗？";
// 缺少切割文件"movie.002"(校验文件"movie.sha256"中列有它)，没有合并！
inline constexpr const char* kPieceMissing = "缺少切割文件";
// Joined as kPieceMissing, the piece name, kInManifest, the manifest name, and then this text,
// which closes the bracket kInManifest opened.
inline constexpr const char* kPieceMissingAfter = "中列有它)，没有合并！";
// 切割文件"movie.004"不在校验文件"movie.sha256"中，可能是旧的切割文件，没有合并！
inline constexpr const char* kPieceUnlisted = "切割文件";
inline constexpr const char* kNotInManifest = "不在校验文件";
// Joined as kPieceUnlisted, the piece name, kNotInManifest, the manifest name and this text.
// kPieceUnlisted also opens the damaged-piece message before kPieceDamaged.
inline constexpr const char* kPieceUnlistedAfter = "中，可能是旧的切割文件，没有合并！";
// 切割文件"movie.003"已损坏(与校验文件"movie.sha256"不符)，合并中止！
inline constexpr const char* kPieceDamaged = "已损坏(与校验文件";
inline constexpr const char* kPieceDamagedAfter = "不符)，合并中止！";
// The opening bracket before the manifest's name
inline constexpr const char* kInManifest = "(校验文件";

// Closing the window while a run works
inline constexpr const char* kStopSplit = "正在切割文件，停止切割吗？";
inline constexpr const char* kStopMerge = "正在合并文件，停止合并吗？";
inline constexpr const char* kStopButton = "停止(&S)";
inline constexpr const char* kGoOnButton = "继续(&C)";
// 合并已停止：文件"movie.avi"保存着第1至3块的内容；第4至10块仍在原处，尚未合并。
inline constexpr const char* kMergeStopped = "合并已停止：文件";
// Joined as kMergeStopped, the quoted output name, kHolds, the range of merged pieces and
// kContentOf, then the range still waiting and kStillThere. Each range is kPieceNumber, the first
// number, kTo, the last number and kPieceUnit.
inline constexpr const char* kHolds = "保存着";
inline constexpr const char* kContentOf = "的内容；";
inline constexpr const char* kStillThere = "仍在原处，尚未合并。";
inline constexpr const char* kPieceNumber = "第";
inline constexpr const char* kTo = "至";
inline constexpr const char* kPieceUnit = "块";

}  // namespace texts
