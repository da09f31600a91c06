// The names typed at the Filename prompt: ~ for the home folder, and Tab to bring in or
// complete a name.
#pragma once

#include <string>
#include <vector>

// "~" and "~/..." at the start stand for the home folder ($HOME, else the user's entry in the
// password file); any other name is taken as typed.
std::string expandHome(const std::string& typed);
// The entries of the folder a typed name lies in whose names begin as its last part does, in
// byte order: the names alone, a folder's with "/" after it. Names beginning with "." only
// when that part does; "." and ".." never.
std::vector<std::string> nameMatches(const std::string& typed);
// Tab at the Filename prompt, on the line typed so far, which is one name. With nothing typed:
// the name of the open font set's file. After a name: what all its matches have in common
// beyond it (a folder ends in "/"), as far as a typed line could hold it and never ending in a
// blank; a Tab that adds nothing after another Tab lists the matches in the box, with what no
// line could hold escaped.
std::string fileNameTab(const std::string& line, int tabsInARow);
// The name Tab brings in with nothing typed instead of the file's, while a save offers one.
extern std::string offeredFileName;
