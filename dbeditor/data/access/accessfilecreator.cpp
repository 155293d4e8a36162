// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/access/accessfilecreator.h"

#include "common/toolkiterror.h"
#include "data/access/accessdrivers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <qt_windows.h> // the ODBC headers need the Windows types

#include <odbcinst.h>

#include <iterator>
#include <string>
#endif

namespace AccessFileCreator {

namespace {
// On Windows, asks the Access ODBC drivers in turn to make an empty database file; elsewhere
// refuses with an error. create() rejects a path that exists before it calls the installer, and
// believes a reported success only once the file is there. A driver that is not installed passes
// the turn to the next one, while any other failure ends the search and puts the driver's message
// into the exception. isAvailable() tells only which build this is, so create() can still fail for
// want of a driver where it returns true.
QString tr(const char *text)
{
    return QCoreApplication::translate("AccessFileCreator", text);
}
} // namespace

#ifdef Q_OS_WIN

bool isAvailable()
{
    return true;
}

void create(const QString &path)
{
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (QFileInfo::exists(path))
        throw ToolkitError(tr("文件 %1 已存在，不能建立Access数据库").arg(file));
    // The attribute list is a sequence of null-terminated entries ending with an empty one.
    std::u16string attributes
        = QStringLiteral("CREATE_DB=\"%1\" General").arg(file).toStdU16String();
    attributes.push_back(u'\0');
    QString refusal;
    bool driverFound = false;
    // The same drivers in the same order as opening tries them.
    for (const QString &driver : AccessDrivers::names()) {
        if (SQLConfigDataSourceW(nullptr, ODBC_ADD_DSN, reinterpret_cast<LPCWSTR>(driver.utf16()),
                reinterpret_cast<LPCWSTR>(attributes.c_str()))) {
            if (QFileInfo::exists(path))
                return;
            driverFound = true;
            refusal = tr("驱动未报告错误，但文件没有建立");
            break;
        }
        DWORD code = 0;
        wchar_t message[512] = {};
        WORD length = 0;
        SQLInstallerErrorW(1, &code, message, WORD(std::size(message)), &length);
        // This driver is not installed, or its library does not load: the next one may.
        if (code == ODBC_ERROR_INVALID_NAME || code == ODBC_ERROR_COMPONENT_NOT_FOUND
            || code == ODBC_ERROR_LOAD_LIB_FAILED)
            continue;
        driverFound = true;
        refusal = QString::fromWCharArray(message, qMin<int>(length, int(std::size(message)) - 1));
        break;
    }
    if (!driverFound)
        throw ToolkitError(
            AccessDrivers::notInstalled(tr("建立"), file), ToolkitError::Kind::Unsupported);
    throw ToolkitError(tr("不能建立Access数据库 %1：%2").arg(file, refusal));
}

#else

bool isAvailable()
{
    return false;
}

void create(const QString &path)
{
    throw ToolkitError(tr("本系统不能建立Access数据库（需要Windows上的Access ODBC驱动），"
                          "未建立文件 %1")
                           .arg(QDir::toNativeSeparators(path)),
        ToolkitError::Kind::Unsupported);
}

#endif

} // namespace AccessFileCreator
