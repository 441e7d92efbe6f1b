#pragma once

#include "durable/File.h"

#include <QString>

#include <cerrno>

// The texts of writing files for keeps: what could not be written, where, and why.
namespace FileWriteTexts {

// %1 the file's full path, %2 the reason (Reason below).
inline const QString NotWritten = QStringLiteral("无法写入文件(%1)：%2");
// The file is in place, but its folder could not be synced to the disk, so a
// cut power may still bring the old one back (%1 the path, %2 the reason).
inline const QString FolderNotSynced =
    QStringLiteral("文件(%1)已写入，但所在文件夹未能同步到磁盘：%2。断电后可能仍是原来的文件。");
// %1 the cause, %2 the system's error number.
inline const QString Reason = QStringLiteral("%1（错误号 %2）");

// The causes of system errors as the user is told them; others are OtherCause.
struct Cause
{
    int error;
    const char* text;
};
inline constexpr Cause Causes[] = {
    {ENOSPC, "磁盘空间不足"},
    {EDQUOT, "磁盘配额已用完"},
    {EACCES, "没有写入权限"},
    {EPERM, "没有写入权限"},
    {EROFS, "磁盘是只读的"},
    {ENOENT, "找不到文件夹"},
    {ENOTDIR, "找不到文件夹"},
    {EISDIR, "已有同名的文件夹"},
    {EIO, "磁盘读写错误"},
    {EFBIG, "文件太大"},
    {ENAMETOOLONG, "路径太长"},
    {ETXTBSY, "文件正在被使用"},
    {EBUSY, "文件正在被使用"},
    {EMFILE, "打开的文件太多"},
    {ENFILE, "打开的文件太多"},
    // A lock another program kept past the wait (durable/Lock.h).
    {ETIMEDOUT, "文件正被另一个程序占用，等待后仍未释放"},
    {durable::NewFileRemoved, "写入中的文件被另一个程序删除了"},
};
inline constexpr const char* OtherCause = "系统错误";

} // namespace FileWriteTexts
