// The web page's front end: the screen drawn into the page's canvas in the
// VGA font, keys from the page's key events, and waits that suspend the
// program (ASYNCIFY) on one promise that a key event or a timer at the
// deadline resolves. With no deadline there is no timer at all.
//
// Everything that crosses to JavaScript goes through page_bridge.h, so this
// class also runs natively against a stand-in page in the tests.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/kit/text_renderer.h"
#include "platform/web/describe.h"
#include "platform/web/dom_keys.h"

namespace platform::web {

class WebFrontEnd final : public platform::FrontEnd {
 public:
  WebFrontEnd();

  // The page's clock, so that a stand-in page can keep a virtual one.
  platform::Clock::time_point Now() override;
  void SetTitle(std::string_view title) override;
  void Present(const platform::TextScreen& screen, std::span<const platform::CellPos> changed,
               bool blinkOn) override;
  void WaitInput(std::optional<platform::Clock::time_point> deadline, bool idle,
                 platform::InputSink& sink) override;

  // After the program has ended: shows the line that says so, waits for
  // Enter and hides the line again. The last screen stays.
  void WaitForRestart();

 private:
  // Hands every queued event to the sink; true when anything was delivered.
  bool DeliverQueued(platform::InputSink& sink);

  // Hands the page the text of each row whose characters changed.
  void ShowRowsAsText(const platform::TextScreen& screen,
                      std::span<const platform::CellPos> changed);

  // Hands the page the squares and panel lines whose words changed.
  void ShowWords(const platform::TextScreen& screen);

  // Tells the page what changed since it was last told, once the program
  // is about to wait: never for the steps in between, nor for a blink.
  void Announce();

  kit::Picture picture_;
  std::vector<uint8_t> rgba_;
  std::array<std::string, platform::kRows> rowsShown_;  // as the page has them
  std::array<std::string, 64> squaresShown_;            // as the page has them
  std::array<std::string, 8> panelShown_;               // as the page has them
  ScreenWords words_;                                   // of the screen now
  std::optional<ScreenWords> told_;                     // what the listener was told
  DomKeyReader keys_;
};

}  // namespace platform::web
