#include "write_behind_file.h"

#include <fcntl.h>

namespace quorvel {

WriteBehindFile::WriteBehindFile(const QString& name) : QSaveFile(name) {}

qint64 WriteBehindFile::writeData(const char* data, qint64 length) {
    const qint64 accepted = QSaveFile::writeData(data, length);
    if (accepted <= 0) return accepted;
    written_ += accepted;
    if (written_ - handedOver_ >= Stretch) {
#ifdef SYNC_FILE_RANGE_WRITE
        // Only starts the writing and never waits for it; a failure here is met again,
        // and reported, by the flush at commit. Bytes still in Qt's own buffer go with
        // the next stretch.
        ::sync_file_range(handle(), handedOver_, written_ - handedOver_, SYNC_FILE_RANGE_WRITE);
#endif
        handedOver_ = written_;
    }
    return accepted;
}

}  // namespace quorvel
