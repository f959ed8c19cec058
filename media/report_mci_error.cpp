/*
 * Turns an audio result code into one line of text on standard error.
 */
#include "media/report_mci_error.h"

#include <cstdio>
#include <string>

#include "platform/audio_device.h"

void ReportMciError(int code) {
  std::string text;
  if (!platform::AudioErrorText(code, &text)) text = "Unknown m_Error!";
  std::fprintf(stderr, "%s\n", text.c_str());
}
