/*
 * Decodes JPEG pictures from memory to packed RGB rows with libjpeg, and encodes such rows as JPEG
 * with TurboJPEG. The decoder reads the header first, lets the caller's check judge the declared
 * size, and only then allocates and reads the rows. Errors jump back to one cleanup branch, while
 * warnings are gathered and judged after the last row.
 */
#include <turbojpeg.h>

// jpeglib.h wants the standard headers it uses included before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "tools/picture_codec.h"

namespace {

constexpr int kQuality = 95;

// libjpeg's errors end the decode through longjmp; its warnings (data cut short, corrupt data)
// are kept, since a picture that needed one is damaged.
struct JpegErrors {
  // Must stay the first member: the handlers get a pointer to it as info->err and cast that back
  // to JpegErrors.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char firstWarning[JMSG_LENGTH_MAX] = {};
  bool warned = false;
};

void OnJpegError(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  // libjpeg does not expect error_exit to return, so control has to leave through the jump.
  std::longjmp(errors->jump, 1);
}

void OnJpegMessage(j_common_ptr info, int level) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  // Stray bytes before a marker are skipped without loss; every other warning means lost data.
  if (level >= 0 || errors->manager.msg_code == JWRN_EXTRANEOUS_DATA) return;
  if (!errors->warned) (*errors->manager.format_message)(info, errors->firstWarning);
  errors->warned = true;
}

std::string JpegMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  return text;
}

}  // namespace

// The decompressor lives in a function of its own, away from the longjmp.
bool DecodeJpegRgb(const std::vector<unsigned char>& picture, PictureSizeCheck check,
                   std::vector<unsigned char>& rgb, int& width, int& height, std::string& error) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  // jpeg_std_error fills in the whole manager, so the two handlers are set after it; all of this
  // precedes jpeg_create_decompress, which may already report an error.
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnJpegError;
  errors.manager.emit_message = OnJpegMessage;
  if (setjmp(errors.jump)) {
    error = "damaged or unsupported JPEG picture: " +
            JpegMessage(reinterpret_cast<j_common_ptr>(&info));
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, picture.data(), static_cast<unsigned long>(picture.size()));
  jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    error = "CMYK JPEG pictures are not supported; save it as RGB";
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Runs before rgb is sized, so a refused picture costs no pixel memory.
  if (!check(info.image_width, info.image_height, error)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const std::size_t rowSize = static_cast<std::size_t>(width) * 3;
  rgb.resize(rowSize * static_cast<std::size_t>(height));
  while (info.output_scanline < info.output_height) {
    // jpeg_read_scanlines advances output_scanline; at width 100 a row takes 300 bytes, so row 2
    // starts at byte 600.
    JSAMPROW row = rgb.data() + rowSize * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // Looked at only after jpeg_finish_decompress, which can warn too. On this failure rgb, width
  // and height are already filled in.
  if (errors.warned) {
    error = std::string("damaged JPEG picture: ") + errors.firstWarning;
    return false;
  }
  return true;
}

bool EncodeBaselineJpeg(const std::vector<unsigned char>& rgb, int width, int height,
                        std::vector<unsigned char>& jpeg, std::string& error) {
  tjhandle encoder = tjInitCompress();
  if (encoder == nullptr) {
    error = "cannot start the JPEG encoder";
    return false;
  }
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // The pitch 0 means rows packed without padding, and the null `out` makes the library allocate
  // the result, which tjFree releases on success and failure alike.
  int result = tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &out, &outSize,
                           TJSAMP_444, kQuality, TJFLAG_ACCURATEDCT);
  if (result == 0)
    jpeg.assign(out, out + outSize);
  else
    error = std::string("cannot encode the picture: ") + tjGetErrorStr2(encoder);
  tjFree(out);
  tjDestroy(encoder);
  return result == 0;
}
