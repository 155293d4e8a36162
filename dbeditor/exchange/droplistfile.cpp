// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/droplistfile.h"
#include "common/systemerror.h"

#include "common/gbkcodec.h"
#include "common/toolkiterror.h"
#include "common/wholefilewriter.h"
#include "data/serverpaths.h"
#include "exchange/safefilename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Finds, reads and writes the GBK text file that holds one monster's drop list. locate() comes
// first: it checks the name, resolves folder and file, and refuses a path that leads out of the
// folder. The object it returns keeps just the name and the two paths, so the other calls look at
// the disk afresh. Text has plain newlines in memory and CRLF on disk.
QString tr(const char *text)
{
    return QCoreApplication::translate("DropListFile", text);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity pathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity pathCase = Qt::CaseSensitive;
#endif

/// Where `path` leads once every link is followed, also when no file is there yet: a link that
/// leads nowhere still names the file a write through it would make. Empty when its folder is
/// not there.
QString realPath(const QString &path)
{
    QFileInfo info(path);
    // A chain of links that leads nowhere; a loop ends at the bound.
    for (int hops = 0; info.isSymLink() && !info.exists() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + u'/' + info.fileName();
}

/// True when `path` lies directly in `folder` once links are followed.
bool directlyIn(const QString &path, const QString &folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString real = realPath(path);
    return !canonicalFolder.isEmpty() && !real.isEmpty()
        && QFileInfo(real).absolutePath().compare(canonicalFolder, pathCase) == 0;
}

} // namespace

QString DropListFile::nameProblem(const QString &monsterName)
{
    if (monsterName.isEmpty())
        return tr("怪物名称为空");
    if (monsterName.contains(QLatin1String("..")))
        return tr("怪物名称“%1”含有“..”，不能用作文件名").arg(monsterName);
    static const QString reserved = QStringLiteral("/\\<>:\"|?*");
    for (const QChar c : monsterName) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || reserved.contains(c))
            return tr("怪物名称“%1”含有不能用作文件名的字符").arg(monsterName);
    }
    if (const auto device = SafeFileName::windowsDevice(monsterName))
        return tr("怪物名称“%1”是Windows的设备名 %2，Windows会把爆率文件当作设备打开，"
                  "不能用作文件名")
            .arg(monsterName, *device);
    return {};
}

QString DropListFile::folderOf(const QString &serverRoot)
{
    QString root = ServerPaths::normalized(serverRoot);
    if (!root.endsWith(u'/'))
        root += u'/';
    return ServerPaths::findExisting(root + QStringLiteral("Mir200/Envir/MonItems"));
}

DropListFile DropListFile::locate(const QString &serverRoot, const QString &monsterName)
{
    const QString problem = nameProblem(monsterName);
    if (!problem.isEmpty())
        throw ToolkitError(problem, ToolkitError::Kind::InvalidValue);
    DropListFile file;
    file.m_name = monsterName;
    QString root = ServerPaths::normalized(serverRoot);
    if (!root.endsWith(u'/'))
        root += u'/';
    file.m_root = root;
    file.m_folder = folderOf(serverRoot);
    file.m_path
        = ServerPaths::findExisting(file.m_folder + u'/' + monsterName + QStringLiteral(".txt"));
    if (file.folderExists())
        file.checkPlace();
    return file;
}

void DropListFile::checkPlace() const
{
    // A folder or a file that is a link could lead into another server or anywhere else; the
    // list must be a file of this server's own drop-list folder, whatever the links say.
    const QString root = QFileInfo(m_root).canonicalFilePath();
    const QString folder = QFileInfo(m_folder).canonicalFilePath();
    const QString own = QDir(root).filePath(m_folder.section(u'/', -3));
    if (root.isEmpty() || folder.compare(own, pathCase) != 0)
        throw ToolkitError(tr("爆率目录 %1 指向本服务端之外（%2），不能在那里创建或保存爆率")
                               .arg(native(m_folder), native(folder)),
            ToolkitError::Kind::InvalidValue);
    if (!directlyIn(m_path, m_folder))
        throw ToolkitError(tr("爆率文件不在爆率目录中：%1（指向 %2），不能创建或保存")
                               .arg(native(m_path), native(realPath(m_path))),
            ToolkitError::Kind::InvalidValue);
}

bool DropListFile::folderExists() const
{
    return QFileInfo(m_folder).isDir();
}

bool DropListFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

QString DropListFile::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolkitError(tr("无法读取爆率文件：%1\n%2")
                               .arg(native(m_path), SystemError::explained(file.errorString())));
    QString text = Gbk::decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void DropListFile::checkWritable() const
{
    if (!folderExists()) {
        throw ToolkitError(
            tr("爆率目录不存在：%1").arg(native(m_folder)), ToolkitError::Kind::Missing);
    }
    // Links may have changed since the list was located.
    checkPlace();
}

void DropListFile::save(const QString &text) const
{
    checkWritable();
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(u'\r', u'\n');
    // Every line ends with CR LF, the last one too.
    if (!lines.isEmpty() && !lines.endsWith(u'\n'))
        lines += u'\n';
    lines.replace(u'\n', QLatin1String("\r\n"));
    const auto bytes = Gbk::encode(lines);
    if (!bytes) {
        const qsizetype at = Gbk::firstUnencodable(lines);
        const qsizetype line = lines.left(at).count(u'\n') + 1;
        throw ToolkitError(tr("第 %1 行的字符“%2”不能以GBK保存，爆率未保存")
                               .arg(line)
                               .arg(lines.mid(at, lines.at(at).isHighSurrogate() ? 2 : 1)),
            ToolkitError::Kind::InvalidValue);
    }
    QString error;
    if (!WholeFileWriter::write(m_path, *bytes, &error))
        throw ToolkitError(tr("无法保存爆率文件：%1\n%2").arg(native(m_path), error));
}

void DropListFile::create() const
{
    checkWritable();
    QFile file(m_path);
    // NewOnly fails when the file exists, so another program's list made meanwhile stays.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (exists())
            throw ToolkitError(tr("爆率文件已存在，未覆盖：%1").arg(native(m_path)));
        throw ToolkitError(tr("无法创建爆率文件：%1\n%2")
                               .arg(native(m_path), SystemError::explained(file.errorString())));
    }
}
