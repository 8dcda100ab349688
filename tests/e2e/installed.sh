# What a desktop needs of an installed orvel-diag, checked under a prefix (a
# cmake --install folder, or the usr/ of an unpacked package): the program,
# its menu entry, its icon in the hicolor theme at every size, its
# software-centre description and its manual page, each accepted by its
# validator. The caller defines fail(); check_installed returns the id of the
# desktop entry in $app_id.
#
#   . "$(dirname "$0")/installed.sh"; check_installed <prefix>

installed_tools="identify convert compare rsvg-convert desktop-file-validate appstreamcli man"

# Up to 32 px the icon is pixel art: the 16 or the 32 px image, enlarged by a
# whole factor pixel for pixel and centred. 24 px is the 16 px art with a
# margin: one and a half times cannot be crisp.
icon_art=("16 16 1" "24 16 1" "32 32 1")
# From 48 px up it is the scalable icon, rendered at that size.
icon_drawn="48 64 128 256"

# The standard 16-colour palette, opaque, and full transparency: every pixel
# of pixel art is one of them; smooth scaling would blend new colours.
icon_colours="000000FF 800000FF 008000FF 808000FF 000080FF 800080FF 008080FF C0C0C0FF
808080FF FF0000FF 00FF00FF FFFF00FF 0000FFFF FF00FFFF 00FFFFFF FFFFFFFF 00000000"

check_installed() {
  local prefix=$1 tool out
  for tool in $installed_tools; do
    command -v "$tool" >/dev/null || { fail "$tool is missing (scripts/deps installs it)"; return; }
  done

  [ -x "$prefix/bin/orvel-diag" ] || fail "bin/orvel-diag is not installed as an executable"
  # The window program, which the command line becomes for a window, where
  # it finds it from its own folder: without a display it says so.
  [ -x "$prefix/libexec/orvel-diag/orvel-diag" ] || fail "libexec/orvel-diag/orvel-diag is not installed as an executable"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/orvel-diag" 2>&1)
  [ "$out" = "orvel-diag: no display to show the window on" ] ||
    fail "the installed program did not reach its window program: $out"

  # Exactly one menu entry; its file name is the application id.
  local entries=("$prefix"/share/applications/*.desktop)
  if [ ${#entries[@]} -ne 1 ] || [ ! -f "${entries[0]}" ]; then
    fail "expected one desktop entry in share/applications, found: ${entries[*]}"
    return
  fi
  local entry=${entries[0]}
  app_id=$(basename "$entry" .desktop)

  # The validator exits 0 on warnings too, so any warning or error line fails.
  if ! out=$(desktop-file-validate "$entry" 2>&1) || grep -qiE 'error|warning' <<<"$out"; then
    fail "desktop-file-validate rejects $app_id.desktop: $out"
  fi
  key() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
  [ "$(key Exec)" = orvel-diag ] || fail "Exec is '$(key Exec)', not orvel-diag"
  [ "$(key Name)" = "ORVEL Diagnostika" ] || fail "Name is '$(key Name)'"

  # The entry's icon name must resolve to the images, at their sizes, each
  # compressed: less than half the bytes of its pixels (stored, it would be
  # more than all of them).
  local icon size art factor png source got colour odd
  icon=$(key Icon)
  [ -n "$icon" ] || fail "the desktop entry has no Icon"
  local apps="$prefix/share/icons/hicolor/%sx%s/apps/$icon.png"
  local svg="$prefix/share/icons/hicolor/scalable/apps/$icon.svg"
  # Sets $png to the image of size $1; fails and returns 1 when it is missing
  # or not a PNG of that size.
  icon_png() {
    local bytes
    # shellcheck disable=SC2059
    png=$(printf "$apps" "$1" "$1")
    if [ ! -f "$png" ]; then
      fail "icon '$icon' has no ${1}x${1} image in the hicolor theme"
      return 1
    fi
    got=$(identify -format '%m %wx%h' "$png" 2>&1)
    [ "$got" = "PNG ${1}x${1}" ] || { fail "$png is '$got', not 'PNG ${1}x${1}'"; return 1; }
    bytes=$(stat -c %s "$png")
    [ $((bytes * 2)) -lt $(($1 * $1 * 4)) ] || fail "the ${1} px icon is not compressed: $bytes bytes"
  }
  for row in "${icon_art[@]}"; do
    read -r size art factor <<<"$row"
    icon_png "$size" || continue
    # shellcheck disable=SC2059
    source=$(printf "$apps" "$art" "$art")
    odd=()
    for colour in $(convert "$png" -format %c histogram:info:- | grep -o '#[0-9A-F]*' | tr -d '#'); do
      [ ${#colour} -eq 6 ] && colour=${colour}FF
      grep -qw "$colour" <<<"$icon_colours" || odd+=("#$colour")
    done
    [ ${#odd[@]} -eq 0 ] || fail "the ${size} px icon has ${#odd[@]} colours not of the palette: ${odd[*]:0:4} ..."
    [ -f "$source" ] || continue
    got=$(convert "$source" -sample "$((art * factor))x$((art * factor))" -background none \
      -gravity center -extent "${size}x${size}" png:- | compare -metric AE - "$png" null: 2>&1)
    [ "$got" = 0 ] || fail "the ${size} px icon is not the ${art} px art times ${factor}, centred ($got pixels differ)"
  done
  if [ ! -f "$svg" ]; then
    fail "icon '$icon' has no scalable image in the hicolor theme"
  else
    got=$(rsvg-convert "$svg" 2>&1 | identify -format '%wx%h' - 2>&1)
    [[ "$got" =~ ^[0-9]+x[0-9]+$ ]] && [ "${got%x*}" = "${got#*x}" ] ||
      fail "the scalable icon does not render as a square: $got"
    for size in $icon_drawn; do
      icon_png "$size" || continue
      got=$(rsvg-convert --width="$size" --height="$size" "$svg" | compare -metric AE - "$png" null: 2>&1)
      [ "$got" = 0 ] || fail "the ${size} px icon is not the scalable icon rendered at ${size} px ($got pixels differ)"
    done
  fi

  # The software-centre description: valid, and about this very entry.
  local metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
  if [ ! -f "$metainfo" ]; then
    fail "share/metainfo/$app_id.metainfo.xml is missing"
  else
    if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
      fail "appstreamcli rejects $app_id.metainfo.xml: $out"
    fi
    grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
      || fail "the metainfo does not launch $app_id.desktop"
    grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo shows no screenshot"
  fi

  # The manual page: found, rendered without a warning, and about the files
  # and the variable a user has to know.
  local page
  page=$(find "$prefix/share/man/man1" -name 'orvel-diag.1*' 2>/dev/null | head -n 1)
  if [ -z "$page" ]; then
    fail "share/man/man1/orvel-diag.1 is missing"
  else
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "man warns about orvel-diag(1): $out"
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | tr -s ' \n' '  ')
    for word in ORVEL_REGISTRY /etc/orvel-diag/registry.reg 'Windows Registry Editor Version 5.00' \
      'code page 1250' 'CR LF'; do
      grep -qF "$word" <<<"$out" || fail "orvel-diag(1) does not tell of '$word'"
    done
  fi
}
