#include "JpegFile.h"

#include "FileError.h"
#include "ViewError.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

// libjpeg reports a fatal error by calling error_exit, which must not return.
// We jump back to the function that drove libjpeg; that function declares all
// its objects before its setjmp, so the jump skips no destructor, and it turns
// the message code into a ViewError once libjpeg's state has been destroyed.
// Warnings (a truncated file, for instance) are not fatal: libjpeg fills in
// what is missing and goes on, and so do we.

namespace {

struct JpegErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager *>(info->err)->Jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

void InstallErrorManager(JpegErrorManager &manager)
{
    jpeg_std_error(&manager.Base);
    manager.Base.error_exit = JpegErrorExit;
    manager.Base.output_message = JpegOutputMessage;
}

QString JpegErrorText(int code)
{
    return QStringLiteral("JPEG error #%1").arg(code);
}

} // namespace

QImage ReadJpegFile(const QString &path, int maxSide)
{
    std::FILE *file = OpenStdioFile(path, "rb");
    if (!file)
        throw ViewError(CannotOpenFileText(path, errno));

    jpeg_decompress_struct info{};
    JpegErrorManager errors;
    QImage image;
    InstallErrorManager(errors);
    info.err = &errors.Base;
    if (setjmp(errors.Jump)) {
        const int code = errors.Base.msg_code;
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        throw ViewError(JpegErrorText(code));
    }

    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The header alone can claim a picture of gigabytes; such a picture is
    // refused before anything is allocated for it.
    if (info.image_width > JDIMENSION(maxSide) || info.image_height > JDIMENSION(maxSide))
        ERREXIT1(&info, JERR_IMAGE_TOO_BIG, unsigned(maxSide));
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (image.isNull())
        ERREXIT1(&info, JERR_OUT_OF_MEMORY, 0); // too large to hold
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return image;
}

void WriteJpegFile(const QString &path, const QImage &image, bool grayscale, int quality)
{
    // Sizes that libjpeg refuses are refused before the file is made, so
    // that a failed save leaves no empty file behind.
    if (image.width() < 1 || image.height() < 1)
        throw ViewError(JpegErrorText(JERR_EMPTY_IMAGE));
    if (image.width() > JPEG_MAX_DIMENSION || image.height() > JPEG_MAX_DIMENSION)
        throw ViewError(JpegErrorText(JERR_IMAGE_TOO_BIG));
    const QImage source = image.convertToFormat(QImage::Format_RGB888);
    std::FILE *file = OpenStdioFile(path, "wb");
    if (!file)
        throw ViewError(CannotCreateFileText(path, errno));

    jpeg_compress_struct info{};
    JpegErrorManager errors;
    InstallErrorManager(errors);
    info.err = &errors.Base;
    if (setjmp(errors.Jump)) {
        const int code = errors.Base.msg_code;
        jpeg_destroy_compress(&info);
        std::fclose(file);
        throw ViewError(JpegErrorText(code));
    }

    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(source.width());
    info.image_height = JDIMENSION(source.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (grayscale)
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(source.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);

    const bool failed = std::ferror(file) != 0;
    const int writeErrno = errno;
    if (std::fclose(file) != 0 || failed)
        throw ViewError(CannotCreateFileText(path, failed ? writeErrno : errno));
}
