#include "media/presentation_launcher.h"

#include <sys/stat.h>

#include "platform/message_box.h"
#include "platform/process_spawn.h"
#include "platform/viewer_setting.h"

PresentationLauncher::PresentationLauncher(const MediaWindow& owner) : m_Owner(owner) {}

PresentationLauncher::~PresentationLauncher() = default;

int PresentationLauncher::AttachItem(const FilmItem* pItem) {
  m_pItem = pItem;
  return 1;
}

int PresentationLauncher::PreparePresentation(int, const char*, PictureSource** ppNext) {
  if (ppNext) *ppNext = nullptr;
  return 1;
}

int PresentationLauncher::FindViewer() {
  // The setting is read again for every presentation; one without a command keeps the last.
  if (!platform::FindPresentationViewer(&m_strViewerPath)) {
    platform::MessageBox("PowerPoint Viewer 97 not found");
    return 0;
  }
  return 1;
}

std::string PresentationLauncher::PresentationPath() const {
  if (m_pItem == nullptr) return {};
  const std::string& dir = m_pItem->m_strMediaDir;
  if (dir.empty()) return m_pItem->m_strMediaPath;
  const char last = dir.back();
  return last == '\\' || last == '/' ? dir + m_pItem->m_strMediaPath
                                     : dir + "/" + m_pItem->m_strMediaPath;
}

int PresentationLauncher::LaunchViewer() {
  if (!FindViewer()) return 0;
  const std::string presentation = PresentationPath();
  std::vector<std::string> argv = platform::SplitViewerCommand(m_strViewerPath);
  // Both must name something that exists, as their short forms must.
  struct stat st;
  if (argv.empty() || !platform::FindProgram(argv[0]) || presentation.empty() ||
      stat(presentation.c_str(), &st) != 0)
    return 0;
  // The path is one argument of its own: no shell, so nothing in it changes what runs.
  argv.push_back(presentation);
  platform::ChildProcess child;
  if (!platform::SpawnProcess(argv, &child)) return 0;
  // The window thread waits: the player neither paints nor takes keys meanwhile.
  return platform::WaitForProcess(&child) ? 1 : 0;
}

int PresentationLauncher::ShowPresentation(const FilmItem* pItem, int, PictureSource** ppCurrent,
                                           PictureSource** ppPrevious) {
  m_pItem = pItem;
  const int result = LaunchViewer();
  if (ppCurrent) *ppCurrent = nullptr;
  if (ppPrevious) *ppPrevious = nullptr;
  return result;
}
