# Sourced by the scripts that build or test: parallel_jobs DEFAULT prints
# how many jobs a build or a test run takes, N where DEB_BUILD_OPTIONS
# holds parallel=N (as a Debian package's build asks), else DEFAULT, which
# may be empty: for `-j $(parallel_jobs '')`, as many as there is work for.
# Builtins only: it is sourced where PATH may hold nothing.
parallel_jobs() (
    set -f
    n=$1
    for option in ${DEB_BUILD_OPTIONS:-}; do
        case $option in
        parallel=*[!0-9]* | parallel= | parallel=0) ;;
        parallel=*) n=${option#parallel=} ;;
        esac
    done
    echo "$n"
)
