"""python3 -m gambix_cluster: the gambix-cluster command."""

import sys

from .cli import main

sys.exit(main())
