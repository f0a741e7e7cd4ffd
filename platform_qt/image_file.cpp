#include "image_file.h"

#include "replacing_file.h"

#include <QIODevice>
#include <QImageWriter>

#include <cerrno>
#include <optional>

namespace quorvel {
namespace {

// Qt's image writers write to a device; this one hands every byte to a ReplacingFile
// and keeps the first failure, which the writers themselves only report as "unknown".
class ReplacingDevice : public QIODevice {
public:
    explicit ReplacingDevice(ReplacingFile& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }
    const std::optional<FileError>& failure() const noexcept { return failure_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (failure_) return -1;
        try {
            file_.write(data, static_cast<std::size_t>(length));
        } catch (const FileError& error) {
            failure_ = error;
            return -1;
        }
        return length;
    }

private:
    ReplacingFile& file_;
    std::optional<FileError> failure_;
};

}  // namespace

void writeImage(const QImage& image, ReplacingFile& out, const char* format) {
    ReplacingDevice device(out);
    QImageWriter writer(&device, format);
    const bool written = writer.write(image);
    if (device.failure()) throw *device.failure();
    if (!written) throw FileError(EIO, "cannot write: " + writer.errorString().toStdString());
}

void writeImageFile(const QImage& image, const std::filesystem::path& file, const char* format) {
    ReplacingFile out(file);
    writeImage(image, out, format);
    out.commit();
}

}  // namespace quorvel
