#include "storage/RecordOpening.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

namespace ecosim {

OpenedRecord OpenRecordIn(int folder, std::string_view fileName, int flags) {
    OpenedRecord opened;
    if (folder < 0 || !IsPlainName(fileName)) return opened;
    const std::string name(fileName);
    // Never blocks: a FIFO that holds a record's name would otherwise wait for a partner
    // forever, and a record is never worth a hung run.
    flags |= O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    auto open = [&](int how) {
        Descriptor file(openat(folder, name.c_str(), how, 0666));
        if (!file) {
            opened.error = errno;
            if (errno == EMFILE || errno == ENFILE) opened.outOfDescriptors = true;
        }
        return file;
    };
    Descriptor file;
    if ((flags & O_CREAT) != 0) {
        file = open(flags & ~O_CREAT);
        if (!file && errno == ENOENT) {
            file = open(flags | O_EXCL);
            if (file) {
                opened.created = true;
            } else if (errno == EEXIST) {
                file = open(flags & ~O_CREAT);  // made by someone else meanwhile
            }
        }
    } else {
        file = open(flags);
    }
    if (!file || fstat(file.Get(), &opened.info) != 0 || !IsOwnRegularFile(opened.info)) {
        return opened;
    }
    opened.outOfDescriptors = false;
    opened.file = std::move(file);
    return opened;
}

}  // namespace ecosim
