#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace zanthe::test {

// What a name in a scratch folder can be besides a regular file. Devices are
// nodes made here (the null device's numbers, so a write that got through
// would harm nothing), never a path under /dev.
enum class Special { Fifo, Device, Socket, Folder, LinkToDevice, LinkToFifo };

// Makes `name` in `folder` as `kind`; empty when it cannot be made here (a
// device node needs root).
inline QString makeSpecial(const QDir& folder, const QString& name, Special kind)
{
    const QString path = folder.filePath(name);
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(native.constData(), 0600) == 0 ? path : QString();
    case Special::Device:
        return ::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0 ? path : QString();
    case Special::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(native.size()) >= sizeof address.sun_path)
            return {};
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd); // the name stays until it is removed
        return bound ? path : QString();
    }
    case Special::Folder:
        return folder.mkdir(name) ? path : QString();
    case Special::LinkToDevice:
    case Special::LinkToFifo: {
        const Special target = kind == Special::LinkToDevice ? Special::Device : Special::Fifo;
        const QString node = makeSpecial(folder, name + ".node", target);
        return !node.isEmpty() && QFile::link(node, path) ? path : QString();
    }
    }
    return {};
}

// The kind of node `path` is (or leads to), as stat's type bits; 0 when gone.
inline unsigned nodeType(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

} // namespace zanthe::test
