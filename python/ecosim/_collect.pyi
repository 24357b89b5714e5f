import os
from typing import Optional, Union

import pandas as pd

def collect(folder: Union[str, os.PathLike[str]],
            into: Optional[Union[str, os.PathLike[str]]] = ..., *, against: Optional[str] = ...,
            measure: Optional[str] = ..., bin: Optional[Union[int, str]] = ...,
            late: Optional[Union[int, float, str]] = ..., partial: bool = ...) -> dict[str, pd.DataFrame]: ...
