# Installs the Debian packages the build needs, only those that are absent.
# Sourced by scripts/run and scripts/test.
corvell_install_missing() {
    local wanted=(
        cmake ninja-build g++ pkg-config openssl
        qt6-base-dev qt6-base-dev-tools libgl-dev
        qcoro-qt6-dev nlohmann-json3-dev libgtest-dev libbenchmark-dev
        fonts-material-design-icons-iconfont fonts-dejavu-core
    )
    local missing=()
    for pkg in "${wanted[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
