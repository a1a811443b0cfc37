# Sourced by the scripts: installs the Debian packages that the build needs and the machine lacks.
vk15_install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

VK15_BUILD_PACKAGES=(cmake make g++ pkg-config zlib1g-dev libpng-dev libexpat1-dev)
VK15_TEST_PACKAGES=(libgtest-dev googletest unzip clang clang-format libclang-rt-14-dev python3-lxml)

vk15_configure_and_build() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
}
