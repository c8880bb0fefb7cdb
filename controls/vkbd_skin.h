// The loaded pictures of the current skin.
#pragma once

#include <string>
#include <vector>

struct SDL_Surface;

inline constexpr int VKBD_PICTURES = 12;  // page x 6 + shift x 3 + role

// Null before the first load.
SDL_Surface* vkbd_skin_picture(int index);

// Lists the sub-directories of `dir` ("name/", at most `max`, in the file
// browser's order) into `names` and returns their count: the front end's
// browser does, and hands its lister down as the program starts.
using vkbd_dir_lister = int (*)(const char* dir, int max, std::vector<std::string>& names);
void vkbd_set_dir_lister(vkbd_dir_lister list);
