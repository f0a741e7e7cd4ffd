#pragma once

#include <QSaveFile>

namespace quorvel {

// A QSaveFile that hands what it has been given to the disk while the rest is still
// being written. Committing it still flushes the whole file to the disk before putting
// it in place, so a replaced file stays whole across a power cut; but that flush then
// waits only for the last stretch, not for a whole large picture, since the disk was
// busy with the rest while the picture was being encoded.
class WriteBehindFile : public QSaveFile {
public:
    explicit WriteBehindFile(const QString& name);

    // How much written data makes the file start it on its way to the disk.
    static constexpr qint64 Stretch = qint64{1} << 20;

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    qint64 written_ = 0;
    qint64 handedOver_ = 0;  // start of what has not been sent to the disk yet
};

}  // namespace quorvel
