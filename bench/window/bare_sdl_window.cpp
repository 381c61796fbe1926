// The yardstick for the window version's figures: the least an SDL2 window
// of the same size costs. Software framebuffer, 640 x 400, its surface
// filled once, then nothing but waiting for events until it is closed.
// Each key press draws the change the game draws for the key 1 in its menu
// (three cells of 8 x 16 where player 1's MAN or CPU is), in one of two
// colours by turns, and updates just that rectangle.
#include <SDL.h>

#include <cstdio>

int main() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare SDL2 window", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, 640, 400, 0);
  if (!window) {
    std::fprintf(stderr, "bare_sdl_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 170));
  SDL_UpdateWindowSurface(window);
  SDL_Event e;
  bool lit = false;
  while (SDL_WaitEvent(&e)) {
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_KEYDOWN && !e.key.repeat && surface) {
      SDL_Rect label{54 * 8, 6 * 16, 3 * 8, 16};
      lit = !lit;
      SDL_FillRect(surface, &label, SDL_MapRGB(surface->format, lit ? 255 : 0, lit ? 255 : 0, 85));
      SDL_UpdateWindowSurfaceRects(window, &label, 1);
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_UpdateWindowSurface(window);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
