// Loading a long film, against a bare walk of the same compound file with libgsf (open every
// storage and stream, read every stream), which is most of what loading costs, and against
// copying its bytes; packing many pictures, against copying the same bytes with the system's
// file copy. All in the same run.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "container/film_container_writer.h"
#include "film/film_document.h"
#include "film/film_writer.h"
#include "tools/manifest.h"
#include "tools/pack_plan.h"

namespace fs = std::filesystem;

namespace {

// Takes the fastest round rather than the mean, because other load on the machine can only make a
// round slower.
double BestSeconds(int rounds, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void SystemCopy(const fs::path& from, const fs::path& to) {
  // Each round copies to the same target, and without the overwrite option the second round would
  // throw.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Builds a film in memory that needs no media files, since only its description is written and
// loaded. The numbers in paths and texts make the items differ, and the transition ids run from 0
// to 58 and start over.
FilmDocument LongFilm(int items, int captions) {
  FilmDocument document;
  for (int n = 1; n <= items; ++n) {
    FilmItem item;
    item.m_strMediaPath = std::to_string(20000 + n);
    item.m_strSoundPath = std::to_string(1000 + n) + ".wav";
    item.m_iWidth = 800;
    item.m_iHeight = 600;
    item.m_iTransitionId = n % 59;
    item.m_iTransitionSteps = 24;
    item.m_iKind = KIND_PICTURE;
    item.m_iSoundMode = SOUND_FILE;
    for (int c = 1; c <= captions; ++c) {
      Caption caption;
      caption.m_iEffectId = c;
      caption.m_strText = "caption " + std::to_string(c) + " of item " + std::to_string(n);
      caption.m_Layout.fill(static_cast<unsigned char>(c));
      item.m_pCaptions.push_back(caption);
    }
    document.AddItem(item);
  }
  return document;
}

void WriteFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
  // The stream is closed when the function returns, so the bytes are handed to the system before a
  // timed read or copy begins.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Makes a picture from a horizontal ramp plus random noise. The noise keeps the JPEG from
// shrinking to almost nothing, and the same seed gives the same picture in every run.
std::vector<unsigned char> NoisyJpeg(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  // The cast comes first so that the whole product is computed in size_t.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] = static_cast<unsigned char>((i / 3 % width) + (random() & 63));
  tjhandle encoder = tjInitCompress();
  // A null buffer with size 0 makes TurboJPEG allocate the output itself, which is why it is
  // released with tjFree once the bytes have been copied into the vector.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
  std::vector<unsigned char> jpeg(out, out + size);
  tjFree(out);
  tjDestroy(encoder);
  return jpeg;
}

// Opens every storage and stream below `storage` and reads every stream whole; the bytes read.
std::size_t WalkStorage(GsfInfile* storage, std::vector<guint8>& buffer) {
  std::size_t bytes = 0;
  // A count of zero or less simply skips the loop.
  const int count = gsf_infile_num_children(storage);
  for (int i = 0; i < count; ++i) {
    GsfInput* child = gsf_infile_child_by_index(storage, i);
    if (child == nullptr) continue;
    // In a compound file libgsf returns streams as GsfInfile objects too, so the type alone does
    // not tell them from storages. A stream reports a negative number of children, while an empty
    // storage reports 0.
    if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
      bytes += WalkStorage(GSF_INFILE(child), buffer);
    } else {
      const gsf_off_t size = gsf_input_size(child);
      if (size > 0) {
        const auto bytesOfStream = static_cast<std::size_t>(size);
        // The buffer only grows and is shared by all streams and rounds, so later rounds spend no
        // time on allocation.
        if (buffer.size() < bytesOfStream) buffer.resize(bytesOfStream);
        if (gsf_input_read(child, static_cast<std::size_t>(size), buffer.data()) != nullptr) {
          bytes += static_cast<std::size_t>(size);
        }
      }
    }
    // The child's reference belongs to this loop and is given up only after its whole subtree has
    // been walked.
    g_object_unref(child);
  }
  return bytes;
}

// The reference for loading: the compound file opened as the film reader opens it (mapped, or
// read from the file where it cannot be mapped), and walked.
std::size_t WalkFilmWithGsf(const fs::path& path, std::vector<guint8>& buffer) {
  GsfInput* input = gsf_input_mmap_new(path.c_str(), nullptr);
  if (input == nullptr) input = gsf_input_stdio_new(path.c_str(), nullptr);
  if (input == nullptr) return 0;
  GsfInfile* root = gsf_infile_msole_new(input, nullptr);
  // The opened compound file holds its own reference to the input, so this one can be dropped at
  // once, whether opening succeeded or not.
  g_object_unref(input);
  if (root == nullptr) return 0;
  std::size_t bytes = WalkStorage(root, buffer);
  g_object_unref(root);
  return bytes;
}

}  // namespace

int main() {
  // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/brontavel-film-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  fs::path dir = pattern;

  // Loading: 1000 items of 10 captions each.
  std::vector<unsigned char> description;
  // Built and written outside the timed part, so that the load figure covers reading alone.
  if (!WriteFilmDescription(LongFilm(1000, 10), description)) return 1;
  WriteFile(dir / "Film.flm", description);
  int loadedItems = 0;
  // A new document per round keeps one load from building on another; its destruction falls inside
  // the measured time. The item count is carried out so that the printed line shows whether all
  // 1000 items were read.
  double load = BestSeconds(5, [&] {
    FilmDocument document;
    document.LoadFilm((dir / "Film.flm").string());
    loadedItems = document.GetItemCount();
  });
  std::vector<guint8> walkBuffer;
  std::size_t walkedBytes = 0;
  double walk =
      BestSeconds(5, [&] { walkedBytes = WalkFilmWithGsf(dir / "Film.flm", walkBuffer); });
  double copyDescription =
      BestSeconds(5, [&] { SystemCopy(dir / "Film.flm", dir / "Film-copy.flm"); });
  // The ratio compares the best rounds of both sides: 3 ms of loading against 2 ms of walking
  // gives 1.50, just within the goal.
  std::printf(
      "load 1000 items x 10 captions (%zu bytes, %d items read): %.2f ms; bare libgsf walk %.2f ms "
      "(%zu "
      "stream bytes); ratio %.2f (goal 1.5 or less)\n",
      description.size(), loadedItems, load * 1e3, walk * 1e3, walkedBytes, load / walk);
  std::printf("load against the system copy of the file: %.3f ms; ratio %.2f\n",
              copyDescription * 1e3, load / copyDescription);

  // Packing: 100 baseline pictures into one film.
  fs::create_directories(dir / "pictures");
  std::string manifestText = "{\"items\": [";
  std::uintmax_t pictureBytes = 0;
  for (int n = 0; n < 100; ++n) {
    std::string name = "pictures/p" + std::to_string(n) + ".jpg";
    // The index is the seed, so the 100 pictures differ from one another.
    std::vector<unsigned char> jpeg = NoisyJpeg(800, 600, static_cast<unsigned>(n));
    pictureBytes += jpeg.size();
    WriteFile(dir / name, jpeg);
    // A comma goes before every entry but the first. The names need no JSON escaping, as they
    // consist of letters, digits, a slash and a dot.
    manifestText +=
        std::string(n ? "," : "") + "{\"kind\": \"picture\", \"file\": \"" + name + "\"}";
  }
  manifestText += "]}";
  // These 2 MiB weigh on both sides: packing takes the file as its program, and the system copy
  // below copies it as well.
  std::vector<unsigned char> player(2 * 1024 * 1024, 0x90);
  WriteFile(dir / "player", player);

  std::string error;
  // A round covers the whole way from manifest text to finished film, starting with empty objects.
  // The stages run from left to right, each needing what the one before produced, and the first
  // failure skips the rest.
  double pack = BestSeconds(5, [&] {
    Manifest manifest;
    FilmDocument document;
    std::vector<MediaPiece> media;
    std::vector<std::string> notes;
    std::vector<unsigned char> bytes;
    if (!ParseManifest(manifestText, dir.string(), manifest, error) ||
        !PlanFilm(manifest, document, media, notes, error) ||
        !WriteFilmDescription(document, bytes) ||
        !WriteFilmContainer((dir / "player").string(), bytes, media, (dir / "film").string(),
                            error)) {
      std::fprintf(stderr, "pack failed: %s\n", error.c_str());
    }
  });
  // Made before the timing starts, because copy_file does not create missing directories.
  fs::create_directories(dir / "copies");
  double copyPictures = BestSeconds(5, [&] {
    SystemCopy(dir / "player", dir / "copies/player");
    for (int n = 0; n < 100; ++n) {
      SystemCopy(dir / ("pictures/p" + std::to_string(n) + ".jpg"),
                 dir / ("copies/p" + std::to_string(n) + ".jpg"));
    }
  });
  // The picture byte count leaves out the 2 MiB player file, although both times include it.
  std::printf(
      "pack 100 pictures (%ju bytes of pictures): %.2f ms; system copy %.2f ms; ratio %.2f\n",
      pictureBytes, pack * 1e3, copyPictures * 1e3, pack / copyPictures);

  // With an error code remove_all reports a failure instead of throwing, so a failed removal does
  // not spoil a run whose results are already printed.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
