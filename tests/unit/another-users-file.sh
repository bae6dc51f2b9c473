#!/usr/bin/env bash
# another-users-file.sh BUILD_DIR TEST_PROGRAM: as root, makes a game folder that the Wine user
# owns, holding a Scene.pck of root's with mode 0644 (for that user not read-only, yet closed to
# writing), a second one whose g00 holds a picture of root's with mode 0444 (read-only, and the
# user may not clear that), and a third in which root made the folder lock's file first, then runs the in-process tests that need such files. Without root
# it is skipped.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$1
program=$2
if [ "$(id -u)" != 0 ]; then
  echo "skipped: giving a file to another user needs root"
  exit 77
fi
folder="$build/another-user"
# The test program looks for the folder at this one path: the passes under both Wines, which run
# at the same time, take turns.
exec 9>"$folder.lock"
flock 9
rm -rf "$folder"
mkdir -p "$folder/game"
printf "the game's own scene archive" >"$folder/game/Scene.pck"
printf "the game's own configuration" >"$folder/game/Gameexe.dat"
chmod 0644 "$folder/game/Scene.pck"
chown root:root "$folder/game/Scene.pck"
chown velmora-test: "$folder" "$folder/game" "$folder/game/Gameexe.dat"
mkdir -p "$folder/pictures/g00"
cp "$folder/game/Scene.pck" "$folder/game/Gameexe.dat" "$folder/pictures/"
printf "the game's own picture" >"$folder/pictures/g00/_CONFIG_reset.g00"
chown -R velmora-test: "$folder/pictures"
chown root:root "$folder/pictures/g00/_CONFIG_reset.g00"
chmod 0444 "$folder/pictures/g00/_CONFIG_reset.g00"
# A game folder of the Wine user's in which another user (root) made the lock file first.
mkdir -p "$folder/locked"
cp "$folder/game/Scene.pck" "$folder/game/Gameexe.dat" "$folder/locked/"
chown -R velmora-test: "$folder/locked"
printf "made first by another user" >"$folder/locked/~velmora.lock"
chown root:root "$folder/locked/~velmora.lock"
chmod 0644 "$folder/locked/~velmora.lock"
# The lock stays with this script: a process Wine starts on the way would hold it on.
"$here/../wine-run.sh" "$build" "$program" --gtest_also_run_disabled_tests \
  --gtest_filter='AnotherUsersFile.DISABLED_*' 9>&-
status=$?
rm -rf "$folder"
exit $status
